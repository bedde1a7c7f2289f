#pragma once

#include "models/Error.h"

#include <QString>

#include <memory>
#include <optional>

class PersonStore;
class RecordingIndexStore;
class TranscriptArchive;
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
                             std::shared_ptr<PersonStore> personStore = nullptr);

    // The archive folder, created with its parents on every call.
    Result<QString> storageDirectory() const;

    const TranscriptArchive &archive() const;
    TranscriptFileStore transcripts() const;
    RecordingIndexStore recordingIndex() const;
    TranscriptSearch search() const;
    TranscriptPersonLinks personLinks() const;
    TranscriptExporter exporter() const;

    // A store held as const reads its people but changes none.
    std::shared_ptr<const PersonStore> personStore() const;
    const std::shared_ptr<PersonStore> &personStore();

private:
    // Held by pointer, as by every part, so that the archive's own declaration reaches only the files that use it.
    std::shared_ptr<const TranscriptArchive> m_archive;
};
