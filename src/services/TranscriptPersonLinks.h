#pragma once

#include "models/Person.h"
#include "models/TranscriptDocument.h"

#include <QHash>
#include <QStringList>
#include <QUuid>

#include <memory>

class PersonStore;

// The links of a transcript's speakers to people, read through the people store and never rewritten.
class TranscriptPersonLinks {
public:
    explicit TranscriptPersonLinks(std::shared_ptr<const PersonStore> personStore)
        : m_personStore(std::move(personStore))
    {
    }

    // Every distinct person id the document's speakers are linked to, with what it stands for today. An id
    // the people store cannot answer for (a damaged catalog, a file error) reads as missing.
    QHash<QUuid, PersonReferenceResolution> personResolutions(const TranscriptDocument &transcript) const;
    // One text per distinct linked id that does not resolve, naming the id as the transcript holds it; sorted,
    // so the merge cycles come before the missing people.
    QStringList personReferenceWarnings(const TranscriptDocument &transcript) const;
    // The same from the links' resolutions, read before.
    static QStringList personReferenceWarnings(const QHash<QUuid, PersonReferenceResolution> &resolutions);

private:
    std::shared_ptr<const PersonStore> m_personStore;
};
