/*
 * Turns a recording, its status and its index entry into the finished strings of one card. make()
 * fills the location and then the details in display order: audio, text files, saved transcript,
 * status, discovery. The audio and status lines are present on every card, the others only when
 * there is something to tell. accessibleText() later joins the same strings, so what is read aloud
 * matches what the row holds.
 */
#include "RecordingChoiceRow.h"

#include "DurationFormat.h"
#include "RecordingStatusText.h"

#include <QFileInfo>
#include <QLocale>

namespace {

// Without a duration the text is returned unchanged, with no dangling separator.
QString withDuration(const QString &text, const std::optional<double> &durationSeconds)
{
    return durationSeconds ? text + QStringLiteral(" · ") + formatDuration(*durationSeconds) : text;
}

QString audioSummary(const MeetingRecording &recording)
{
    const QList<RecordingAsset> candidates = recording.transcriptionCandidates();
    if (candidates.isEmpty())
        return QStringLiteral("No transcribable media");
    // The first candidate decides the wording for the whole recording; the empty list was handled
    // above, so first() has an element to return.
    const RecordingAsset &first = candidates.first();
    switch (first.kind) {
    // Three tracks give "3 participant tracks" followed by the duration of the first track, not
    // the sum of all three.
    case RecordingAssetKind::participantAudio:
        // Participant tracks come first among the candidates, so the candidates are all of them.
        return withDuration(QString::number(candidates.size()) + QStringLiteral(" participant tracks"),
                            first.durationSeconds);
    case RecordingAssetKind::video:
        return withDuration(QStringLiteral("Video: ") + first.fileName, first.durationSeconds);
    // Any other kind is shown by its bare file name.
    default:
        return withDuration(first.fileName, first.durationSeconds);
    }
}

QString textFileSummary(qsizetype count)
{
    // A count of 1 has its own wording; make() skips the line for 0, so the plural form serves 2
    // and up.
    return count == 1 ? QStringLiteral("1 chat/caption file") : QString::number(count) + QStringLiteral(" chat/caption files");
}

// "Mar 4, 2025 at 9:41 AM" in an English locale: the abbreviated date and the short time, in local time.
QString discoveryDate(const QDateTime &discoveredAt)
{
    // A default-constructed QLocale follows the application's default locale, so month names and
    // the clock format vary with it, while the order of month, day and year is fixed by the
    // pattern.
    const QLocale locale;
    const QDateTime local = discoveredAt.toLocalTime();
    return locale.toString(local.date(), QStringLiteral("MMM d, yyyy")) + QStringLiteral(" at ")
        + locale.toString(local.time(), QLocale::ShortFormat);
}

} // namespace

RecordingChoiceRow RecordingChoiceRow::make(const MeetingRecording &recording, bool isLatest, bool isIncludedSample,
                                            const std::optional<QString> &savedTranscriptURL, RecordingStatus status,
                                            const std::optional<QString> &statusDetail,
                                            const std::optional<RecordingIndexEntry> &indexEntry)
{
    // The two empty braces are location and details, filled in below; the initializers follow the
    // order in which the struct declares its members.
    RecordingChoiceRow row{recording, isLatest, isIncludedSample, savedTranscriptURL, {}, {}};
    row.location = isIncludedSample ? QStringLiteral("Included with Quorvane · stored locally") : recording.folderPath;
    row.details.append({QStringLiteral("waveform"), audioSummary(recording)});
    const qsizetype textFiles = recording.existingTranscriptAssets().size();
    if (textFiles > 0)
        row.details.append({QStringLiteral("doc.text"), textFileSummary(textFiles)});
    if (savedTranscriptURL)
        row.details.append({QStringLiteral("doc.text.fill"),
                            QStringLiteral("Saved transcript: ") + QFileInfo(*savedTranscriptURL).fileName()});
    // Added whatever the status is, so a card has at least two detail lines.
    row.details.append({recordingStatusSymbol(status), recordingStatusSummary(status, statusDetail)});
    // Both the entry and its date may be absent; the source folder is shown only along with a
    // date.
    if (indexEntry && indexEntry->discoveredAt) {
        // Only the last part of the path is shown: "/media/Calls" adds " · Calls".
        const QString sourceRootSuffix = indexEntry->sourceRootPath
            ? QStringLiteral(" · ") + QFileInfo(*indexEntry->sourceRootPath).fileName()
            : QString();
        row.details.append({QStringLiteral("tray.and.arrow.down"),
                            QStringLiteral("Discovered ") + discoveryDate(*indexEntry->discoveredAt) + sourceRootSuffix});
    }
    return row;
}

// The order follows the card: folder name, badges, location, then the details. The symbols are
// left out, as their names mean nothing when read aloud.
QString RecordingChoiceRow::accessibleText() const
{
    QStringList parts{recording.folderName};
    if (isLatest)
        parts.append(QStringLiteral("Latest"));
    if (isIncludedSample)
        parts.append(QStringLiteral("Included Sample"));
    parts.append(location);
    for (const RecordingChoiceDetail &detail : details)
        parts.append(detail.text);
    return parts.join(QLatin1Char('\n'));
}
