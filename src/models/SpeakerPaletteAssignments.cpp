#include "models/SpeakerPaletteAssignments.h"

#include "models/NaturalSort.h"
#include "models/TranscriptBlockStream.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cstdint>

namespace {

// For each display name, the label that carries it: the first of its labels in natural order.
QHash<QString, QString> labelsByDisplayName(const QMap<QString, QString> &speakerNames)
{
    QHash<QString, QString> labels;
    for (auto entry = speakerNames.cbegin(); entry != speakerNames.cend(); ++entry) {
        const auto kept = labels.constFind(entry.value());
        if (kept == labels.cend() || naturalLess(entry.key(), kept.value()))
            labels.insert(entry.value(), entry.key());
    }
    return labels;
}

} // namespace

QString SpeakerPaletteAssignments::canonicalIdentity(const QString &writtenSpeaker,
                                                     const QMap<QString, QString> &speakerNames)
{
    return labelsByDisplayName(speakerNames).value(writtenSpeaker, writtenSpeaker);
}

QStringList SpeakerPaletteAssignments::canonicalIdentities(const QString &body,
                                                           const QMap<QString, QString> &speakerNames, Repeats repeats)
{
    const QHash<QString, QString> labels = labelsByDisplayName(speakerNames);
    QStringList identities;
    // A long transcript names a few speakers over many thousands of turns: a label of its own at every turn took
    // more memory than a third of its body, so each is held once and listed as that one copy.
    QSet<QString> listed;
    // A stretch at a time: a long promoted transcript's blocks need not all stand in memory to name its speakers.
    TranscriptBlockStream blocks(body);
    for (QList<TranscriptBlock> stretch = blocks.next(); !stretch.isEmpty(); stretch = blocks.next()) {
        for (const TranscriptBlock &block : std::as_const(stretch)) {
            if (!block.speaker)
                continue;
            const QString identity = labels.value(*block.speaker, *block.speaker);
            if (repeats == Repeats::dropped && listed.contains(identity))
                continue;
            identities.append(*listed.insert(identity));
        }
    }
    return identities;
}

QMap<QString, qint64> SpeakerPaletteAssignments::reconciled(const QStringList &identities,
                                                            const QMap<QString, qint64> &existing)
{
    QStringList sorted = identities;
    sorted.removeDuplicates();
    naturalSort(sorted);

    QMap<QString, qint64> assigned;
    bool used[slotCount] = {};
    for (const QString &identity : std::as_const(sorted)) {
        const auto stored = existing.constFind(identity);
        if (stored != existing.cend() && stored.value() >= 0 && stored.value() < slotCount) {
            assigned.insert(identity, stored.value());
            used[stored.value()] = true;
        }
    }

    qint64 nextFree = 0;
    for (const QString &identity : std::as_const(sorted)) {
        if (assigned.contains(identity))
            continue;
        while (nextFree < slotCount && used[nextFree])
            ++nextFree;
        if (nextFree < slotCount) {
            assigned.insert(identity, nextFree);
            used[nextFree] = true;
        } else {
            assigned.insert(identity, stableOverflowSlot(identity));
        }
    }
    return assigned;
}

qint64 SpeakerPaletteAssignments::stableOverflowSlot(const QString &label)
{
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (const char byte : label.toUtf8()) {
        hash ^= static_cast<unsigned char>(byte);
        hash *= 0x100000001b3ULL;
    }
    return static_cast<qint64>(hash % slotCount);
}
