#include "services/RecordingInboxScanner.h"

#include "models/DateForms.h"
#include "platform/FileIdentity.h"
#include "services/RecordingFolderParser.h"

#include <QStringList>

#include <algorithm>
#include <charconv>
#include <limits>

namespace {

// Seconds since 2001 as the shortest decimal text that reads back as the same double, with ".0" after an
// integral value.
QString secondsText(double seconds)
{
    char buffer[64];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, seconds, std::chars_format::fixed);
    QString text = error == std::errc() ? QString::fromLatin1(buffer, end - buffer) : QString::number(seconds);
    if (!text.contains(QLatin1Char('.')))
        text += QStringLiteral(".0");
    return text;
}

// The identity a file's part ends with: its file identity, else its modification date, else "unknown".
QString identityText(const QString &path)
{
    const FileIdentityAndDate read = fileIdentityAndModificationDate(path);
    if (read.identity)
        return *read.identity;
    if (read.modified)
        return secondsText(toSecondsSince2001(*read.modified));
    return QStringLiteral("unknown");
}

template <typename Prefix>
QString signature(const MeetingRecording &recording, Prefix prefix)
{
    QStringList parts;
    for (const RecordingAsset &asset : recording.assets)
        parts.append(prefix(asset) + QString::number(asset.byteCount) + QLatin1Char(':') + identityText(asset.path));
    // Plain text order by code point, which UTF-8 bytes keep and UTF-16 units do not.
    std::ranges::sort(parts, [](const QString &left, const QString &right) { return left.toUtf8() < right.toUtf8(); });
    return parts.join(QLatin1Char('|'));
}

qint64 saturatingSum(qint64 left, qint64 right)
{
    qint64 sum = 0;
    if (__builtin_add_overflow(left, right, &sum))
        return right > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    return sum;
}

} // namespace

Result<RecordingInboxScanResult> RecordingInboxScanner::scan(const RecordingSource &source,
                                                             const RecordingFolderParser &parser,
                                                             const QHash<QString, Fingerprint> &previousFingerprints,
                                                             const QDateTime &now) const
{
    const Result<QList<MeetingRecording>> recordings = parser.recordings(source.path);
    if (!recordings)
        return std::unexpected(recordings.error());
    return scan(source, *recordings, previousFingerprints, now);
}

RecordingInboxScanResult RecordingInboxScanner::scan(const RecordingSource &source,
                                                     const QList<MeetingRecording> &recordings,
                                                     const QHash<QString, Fingerprint> &previousFingerprints,
                                                     const QDateTime &now) const
{
    RecordingInboxScanResult result;
    for (const MeetingRecording &recording : recordings) {
        const QString id = recording.recordingID();
        // A later recording with the same identifier replaces the earlier one everywhere.
        result.stableNewRecordingIDs.remove(id);
        result.recognizedRecordingIDs.remove(id);
        result.recordings.insert(id, recording);

        Fingerprint current = fingerprint(recording);
        const auto previous = previousFingerprints.constFind(id);
        const bool unchanged = previous != previousFingerprints.constEnd() && *previous == current;
        // A first sighting later than now means the clock was set back since: the watch starts again from now.
        current.seenSince = unchanged && previous->seenSince.isValid() && previous->seenSince <= now
            ? previous->seenSince
            : now;
        result.fingerprints.insert(id, current);
        const QString currentSignature = recordingSignature(recording);
        result.signatures.insert(id, currentSignature);

        if (source.knownRecordingIDs.contains(id) || source.knownRecordingSignatures.contains(currentSignature)
            || source.knownRecordingSignatures.contains(legacyRecordingSignature(recording))) {
            result.recognizedRecordingIDs.insert(id);
            continue;
        }

        // A file's date comes from whichever clock wrote it: a camera's or another computer's may run ahead of
        // ours, or ours may have been set back since, and a date still to come would never be old enough. The
        // recording changed no later than when a scan first found it as it is now, whatever its files say.
        const QDateTime lastChange = std::min(current.newestModificationDate, current.seenSince);
        const double quietSeconds = static_cast<double>(lastChange.msecsTo(now)) / 1000.0;
        if (unchanged && quietSeconds >= stabilityInterval)
            result.stableNewRecordingIDs.insert(id);
    }
    return result;
}

QString RecordingInboxScanner::recordingSignature(const MeetingRecording &recording)
{
    return signature(recording, [](const RecordingAsset &) { return QString(); });
}

QString RecordingInboxScanner::legacyRecordingSignature(const MeetingRecording &recording)
{
    return signature(recording, [](const RecordingAsset &asset) { return asset.fileName.toLower() + QLatin1Char(':'); });
}

RecordingInboxScanner::Fingerprint RecordingInboxScanner::fingerprint(const MeetingRecording &recording)
{
    qint64 byteCount = 0;
    for (const RecordingAsset &asset : recording.assets)
        byteCount = saturatingSum(byteCount, asset.byteCount);
    return {.byteCount = byteCount, .newestModificationDate = newestModificationDate(recording), .seenSince = {}};
}

QDateTime RecordingInboxScanner::newestModificationDate(const MeetingRecording &recording)
{
    std::optional<QDateTime> newest;
    for (const RecordingAsset &asset : recording.assets) {
        const std::optional<QDateTime> modified = fileIdentityAndModificationDate(asset.path).modified;
        if (modified && (!newest || *modified > *newest))
            newest = modified;
    }
    return newest.value_or(recording.importedAt);
}
