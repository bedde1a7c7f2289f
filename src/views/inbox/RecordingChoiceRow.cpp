/*
 * Turns a recording and what is known of it into the words and symbols of one card. make() settles
 * once which optional parts belong together, and the other methods then put the stored fields into
 * text on every call, keeping nothing between calls. accessibleText() takes its lines from
 * details(), so what is read out and what is painted come from the same place.
 */
#include "views/inbox/RecordingChoiceRow.h"

#include "models/DurationFormat.h"
#include "views/inbox/RecordingStatusText.h"
#include "workspace/CountedNoun.h"

#include <QFileInfo>
#include <QLocale>

#include <algorithm>

namespace {

// Only the presence of a length is tested, so a known length of zero is still written out.
QString withDuration(const QString &text, const std::optional<double> &durationSeconds)
{
    return durationSeconds ? text + QStringLiteral(" · ") + formatDuration(*durationSeconds) : text;
}

QString audioSummary(const MeetingRecording &recording)
{
    // The first candidate tells all, without building the list.
    const RecordingAsset *first = recording.firstTranscriptionCandidate();
    // The pointer is null when nothing can be transcribed, so this has to come before the switch
    // reads through it.
    if (first == nullptr)
        return QStringLiteral("No transcribable media");
    switch (first->kind) {
    case RecordingAssetKind::participantAudio: {
        // Participant tracks come first among the candidates, so the candidates are all of them.
        const auto tracks = std::ranges::count(recording.assets, RecordingAssetKind::participantAudio, &RecordingAsset::kind);
        // Three tracks read "3 participant tracks · " and the first track's length; the lengths of
        // the others are not looked at.
        return withDuration(QString::number(tracks) + QStringLiteral(" participant tracks"), first->durationSeconds);
    }
    case RecordingAssetKind::video:
        return withDuration(QStringLiteral("Video: ") + first->fileName, first->durationSeconds);
    default:
        return withDuration(first->fileName, first->durationSeconds);
    }
}

// Captions, chats and notes alike: the sidebar calls them all text files.
QString textFileSummary(qsizetype count)
{
    return countedNoun(count, QStringLiteral("text file"));
}

// "Mar 4, 2025 at 9:41 AM" in an English locale: the abbreviated date and the short time, in local time.
QString discoveryDate(const QDateTime &discoveredAt)
{
    // Month names and the form of the time follow the default locale, while the order of the
    // date's parts and the word "at" stay as written here.
    const QLocale locale;
    const QDateTime local = discoveredAt.toLocalTime();
    return locale.toString(local.date(), QStringLiteral("MMM d, yyyy")) + QStringLiteral(" at ")
        + locale.toString(local.time(), QLocale::ShortFormat);
}

} // namespace

RecordingChoiceRow RecordingChoiceRow::make(RecordingChoiceRow shown, const RecordingIndexEntry *indexEntry)
{
    // Dropping the flag where there is no saved file lets details() and the painting test the flag
    // alone.
    shown.isSavedTranscriptUnreadable = shown.isSavedTranscriptUnreadable && shown.savedTranscriptURL.has_value();
    // The folder that reported a recording is told only together with when it did.
    const bool discovered = indexEntry && indexEntry->discoveredAt;
    // Both fields are overwritten whatever the caller put in them: without an entry, or with an
    // entry that has no date, the two end up empty.
    shown.discoveredAt = discovered ? indexEntry->discoveredAt : std::nullopt;
    shown.sourceRootPath = discovered ? indexEntry->sourceRootPath : std::nullopt;
    return shown;
}

QString RecordingChoiceRow::location() const
{
    return isIncludedSample ? QStringLiteral("Included with Quorvane · stored locally") : recording.folderPath;
}

QList<RecordingChoiceDetail> RecordingChoiceRow::details() const
{
    QList<RecordingChoiceDetail> details;
    // Five is the most a card can have: media, text files, two lines about the transcript and
    // status, and the discovery.
    details.reserve(5);
    details.append({QStringLiteral("waveform"), audioSummary(recording)});
    const qsizetype textFiles = recording.existingTranscriptAssetCount();
    if (textFiles > 0)
        details.append({QStringLiteral("doc.text"), textFileSummary(textFiles)});
    // An unreadable transcript takes the place of the recording's own status as well, so `status`
    // and `statusDetail` go untold while the flag is set.
    if (isSavedTranscriptUnreadable) {
        details.append({unreadableSavedTranscriptSymbol(), unreadableSavedTranscriptText(), true});
        details.append({recordingStatusSymbol(RecordingStatus::needsAttention), unreadableSavedTranscriptStatus(), true});
    } else {
        if (savedTranscriptURL)
            details.append({QStringLiteral("doc.text.fill"), QStringLiteral("Saved transcript")});
        details.append({recordingStatusSymbol(status), recordingStatusSummary(status, statusDetail),
                        status == RecordingStatus::needsAttention});
    }
    if (discoveredAt) {
        // Only the last part of the folder's path is shown: "/Users/me/Meetings" adds " ·
        // Meetings".
        const QString sourceRootSuffix =
            sourceRootPath ? QStringLiteral(" · ") + QFileInfo(*sourceRootPath).fileName() : QString();
        details.append({QStringLiteral("tray.and.arrow.down"),
                        QStringLiteral("Discovered ") + discoveryDate(*discoveredAt) + sourceRootSuffix});
    }
    return details;
}

QString RecordingChoiceRow::accessibleText() const
{
    // The badges are drawn rather than being part of details(), so they are added here in words,
    // in the order they are painted.
    QStringList parts{recording.folderName};
    if (isLatest)
        parts.append(QStringLiteral("Latest"));
    if (isIncludedSample)
        parts.append(QStringLiteral("Included Sample"));
    parts.append(location());
    for (const RecordingChoiceDetail &detail : details())
        parts.append(detail.text);
    return parts.join(QLatin1Char('\n'));
}
