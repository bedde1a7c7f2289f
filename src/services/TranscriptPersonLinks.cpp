#include "services/TranscriptPersonLinks.h"

#include "models/UuidText.h"
#include "services/PersonStore.h"

QHash<QUuid, PersonReferenceResolution> TranscriptPersonLinks::personResolutions(const TranscriptDocument &transcript) const
{
    const QList<QUuid> linked = transcript.speakerPersonIDs.values();
    if (Result<QHash<QUuid, PersonReferenceResolution>> resolved = m_personStore->resolutions(linked))
        return std::move(*resolved);
    // Showing a transcript must not fail on the catalog: its links stay as stored and show as missing.
    QHash<QUuid, PersonReferenceResolution> missing;
    for (const QUuid &id : linked)
        missing.insert(id, PersonReferenceResolution::missing(id));
    return missing;
}

QStringList TranscriptPersonLinks::personReferenceWarnings(const TranscriptDocument &transcript) const
{
    return personReferenceWarnings(personResolutions(transcript));
}

QStringList TranscriptPersonLinks::personReferenceWarnings(const QHash<QUuid, PersonReferenceResolution> &resolutions)
{
    QStringList warnings;
    for (auto resolution = resolutions.cbegin(); resolution != resolutions.cend(); ++resolution) {
        // The id the user can find in the transcript, not the one deeper in the chain where resolving stopped.
        const QString linkedID = uuidText(resolution.key());
        switch (resolution->kind) {
        case PersonReferenceResolution::Kind::resolved:
            break;
        case PersonReferenceResolution::Kind::missing:
            warnings.append(QStringLiteral("A speaker assignment references a missing Person (") + linkedID
                            + QStringLiteral(")."));
            break;
        case PersonReferenceResolution::Kind::cycle:
            warnings.append(QStringLiteral("A speaker assignment contains an invalid Person merge cycle (") + linkedID
                            + QStringLiteral(")."));
            break;
        }
    }
    warnings.sort();
    return warnings;
}
