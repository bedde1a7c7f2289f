#pragma once

#include "services/TranscriptArchive.h"

#include <QString>

#include <memory>
#include <optional>

class PersonStore;
class RecordingIndexStore;
class TranscriptExporter;
class TranscriptFileStore;
class TranscriptPersonLinks;
class TranscriptSearch;

// The archive folder's store, split by job: each part is a small value over the same archive, so a caller
// holds, and copies into a background task, only the part it works with. Every part of every copy shares the
// archive's search index, people store and cache of folder listings. The parts are only declared here: a file
// that holds the store includes the part it asks for, and a change to one part recompiles only its users.
class TranscriptStore {
public:
    // Without a folder the store uses the Application Support folder; tests pass their own. Without a people
    // store it makes one for the same folder. Touches no file.
    explicit TranscriptStore(std::optional<QString> storageDirectory = std::nullopt,
                             std::shared_ptr<PersonStore> personStore = nullptr)
        : m_archive(std::move(storageDirectory), std::move(personStore))
    {
    }

    // The archive folder, created with its parents on every call.
    Result<QString> storageDirectory() const { return m_archive.storageDirectory(); }

    const TranscriptArchive &archive() const { return m_archive; }
    TranscriptFileStore transcripts() const;
    RecordingIndexStore recordingIndex() const;
    TranscriptSearch search() const;
    TranscriptPersonLinks personLinks() const;
    TranscriptExporter exporter() const;

    // A store held as const reads its people but changes none.
    std::shared_ptr<const PersonStore> personStore() const { return m_archive.personStore(); }
    const std::shared_ptr<PersonStore> &personStore() { return m_archive.personStore(); }

private:
    TranscriptArchive m_archive;
};
