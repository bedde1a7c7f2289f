/*
 * Builds a column of labels, metric rows and two buttons once, then fills in the texts from a
 * Values snapshot whenever setValues is called. Static helpers turn the recording's file lists and
 * the set of missing paths into a text with a missing flag, and setValues hands both to the row
 * with a matching symbol. The check for missing media comes before the normal wording, so a row
 * whose files are gone gives no name or duration. The buttons only emit signals and leave the work
 * to whatever is connected.
 */
#include "views/inbox/RecordingSummarySidebar.h"

#include "models/DurationFormat.h"
#include "views/inbox/RecordingStatusText.h"
#include "views/widgets/CommandTitles.h"
#include "views/widgets/Divider.h"
#include "views/widgets/ElidedLabel.h"
#include "views/widgets/MissingMediaTitle.h"
#include "views/widgets/SidebarMetric.h"
#include "views/widgets/SidebarParts.h"
#include "views/widgets/Style.h"
#include "workspace/CountedNoun.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// " · 12m 0s" for a known duration, nothing for an unknown one.
QString durationSuffix(const RecordingAsset &asset, const QString &separator = QStringLiteral(" · "))
{
    // The separator is part of the suffix, so a text with an unknown duration does not end in a
    // dangling one.
    return asset.durationSeconds ? separator + formatDuration(*asset.durationSeconds) : QString();
}

// What a row says of its files when some of them are gone, in the archive health's words.
std::optional<RecordingSummarySidebar::MediaSummary> missingSummary(const QList<RecordingAsset> &files,
                                                                    const QSet<QString> &missingPaths)
{
    // Files are matched by exact path, so the set must spell the paths as the assets do. With
    // three files and one of them in the set, missing is 1 and the title is asked for with 2
    // present and 1 missing.
    const qsizetype missing = std::ranges::count_if(
        files, [&](const RecordingAsset &file) { return missingPaths.contains(file.path); });
    // Without a title the result is empty, which tells the caller to go on to its normal wording.
    if (const std::optional<QString> title = missingMediaTitle(files.size() - missing, missing))
        return RecordingSummarySidebar::MediaSummary{*title, true};
    return std::nullopt;
}

// The row's own symbol, or the archive health's for missing media.
QString symbolOf(const RecordingSummarySidebar::MediaSummary &summary, const QString &rowSymbol)
{
    return summary.isMissing ? missingMediaSymbol() : rowSymbol;
}

} // namespace

// Lays out the fixed parts from top to bottom; the kind, name, location and row values stay unset
// until setValues is called.
RecordingSummarySidebar::RecordingSummarySidebar(QWidget *parent)
    : QWidget(parent)
{
    QVBoxLayout *frame = SidebarParts::frameLayout(this);
    QVBoxLayout *texts = SidebarParts::textStack(frame);
    m_kind = SidebarParts::sectionLabel(QString(), this);
    texts->addWidget(m_kind);
    m_folderName = new ElidedLabel(3, Qt::ElideRight, this);
    m_folderName->setFont(Style::font(Style::TextStyle::headline));
    texts->addWidget(m_folderName);
    // Eliding in the middle keeps both the start and the end of a long path readable, while the
    // folder name above is cut at its end.
    m_location = new ElidedLabel(1, Qt::ElideMiddle, this);
    Style::apply(m_location, Style::TextStyle::caption, true);
    texts->addWidget(m_location);

    frame->addWidget(makeDivider(Qt::Horizontal, this));

    auto *metrics = new QVBoxLayout;
    metrics->setSpacing(Style::Spacing::inset);
    m_status = new SidebarMetric(QStringLiteral("Status"), this);
    m_transcriptionSource = new SidebarMetric(QStringLiteral("Transcription source"), this);
    m_video = new SidebarMetric(QStringLiteral("Video"), this);
    m_textFiles = new SidebarMetric(QStringLiteral("Text files"), this);
    m_savedTranscript = new SidebarMetric(QStringLiteral("Saved transcript"), this);
    for (SidebarMetric *metric : {m_status, m_transcriptionSource, m_video, m_textFiles, m_savedTranscript})
        metrics->addWidget(metric);
    frame->addLayout(metrics);
    // The stretch takes the spare height, so the buttons sit at the bottom and the metrics stay
    // together at the top.
    frame->addStretch(1);

    auto *buttons = new QVBoxLayout;
    buttons->setSpacing(Style::Spacing::relaxed);
    QPushButton *reveal = SidebarParts::button(QStringLiteral("Reveal in File Manager"), QStringLiteral("folder"), this);
    connect(reveal, &QPushButton::clicked, this, &RecordingSummarySidebar::revealRequested);
    buttons->addWidget(reveal);
    QPushButton *import = SidebarParts::button(importRecordingFolderTitle(), QStringLiteral("folder.badge.plus"), this);
    connect(import, &QPushButton::clicked, this, &RecordingSummarySidebar::importRequested);
    buttons->addWidget(import);
    frame->addLayout(buttons);
}

// Each row is written on every call, even one that is being hidden, so nothing of the recording
// shown before lingers.
void RecordingSummarySidebar::setValues(const Values &values)
{
    const MeetingRecording &recording = values.recording;
    m_kind->setText(values.isIncludedSample ? QStringLiteral("Included Sample") : QStringLiteral("Recording"));
    m_folderName->setText(recording.folderName);
    m_location->setText(values.isIncludedSample ? QStringLiteral("Synthetic · copied to this computer")
                                                    : recording.folderPath);

    // The unreadable transcript goes before the stored status: a recording stored as
    // transcriptSaved shows the warning triangle here, not the check mark.
    if (values.isSavedTranscriptUnreadable)
        m_status->setValue(unreadableSavedTranscriptStatus(), recordingStatusSymbol(RecordingStatus::needsAttention));
    else
        m_status->setValue(recordingStatusSummary(values.recordingStatus, values.recordingStatusDetail),
                           recordingStatusSymbol(values.recordingStatus));
    const MediaSummary source = transcriptionSource(recording, values.missingMediaPaths);
    m_transcriptionSource->setValue(source.text, symbolOf(source, QStringLiteral("waveform")), source.isMissing);
    const MediaSummary video = videoSummary(recording, values.missingMediaPaths);
    m_video->setValue(video.text, symbolOf(video, QStringLiteral("video")), video.isMissing);
    const qsizetype textFileCount = recording.existingTranscriptAssetCount();
    // This row is hidden at zero, whereas the video row stays and reads "None".
    m_textFiles->setVisible(textFileCount > 0);
    m_textFiles->setValue(supportSummary(textFileCount), QStringLiteral("doc.text"));
    // Visibility follows the URL alone. The unreadable flag changes the text of this row but does
    // not bring it into view.
    m_savedTranscript->setVisible(values.savedTranscriptURL.has_value());
    // The file is named after the recording's identifier, which tells the reader nothing.
    if (values.isSavedTranscriptUnreadable)
        m_savedTranscript->setValue(unreadableSavedTranscriptText(), unreadableSavedTranscriptSymbol(), true);
    else
        m_savedTranscript->setValue(values.savedTranscriptURL ? QStringLiteral("In the Quorvane archive") : QString(),
                                    QStringLiteral("doc.text.fill"));
}

// The kind of the first candidate settles the wording: participant audio is told as a number of
// tracks, anything else by the first file's name.
RecordingSummarySidebar::MediaSummary RecordingSummarySidebar::transcriptionSource(const MeetingRecording &recording,
                                                                                   const QSet<QString> &missingPaths)
{
    const QList<RecordingAsset> candidates = recording.transcriptionCandidates();
    // first() needs a list that is not empty, so this case has to leave before it. The flag left
    // out of the braces defaults to false, which keeps the row's own symbol.
    if (candidates.isEmpty())
        return {QStringLiteral("No transcribable media found")};
    const RecordingAsset &first = candidates.first();
    if (first.kind == RecordingAssetKind::participantAudio) {
        // All audio candidates are counted and checked here, so one missing track is enough to
        // replace the count with the missing-media title, if there is one.
        const QList<RecordingAsset> tracks = recording.audioCandidates();
        if (const std::optional<MediaSummary> missing = missingSummary(tracks, missingPaths))
            return *missing;
        // Three tracks whose first lasts twelve minutes read "3 participant tracks · 12m 0s": the
        // duration is that of the first candidate, not a sum.
        return {QString::number(tracks.size()) + QStringLiteral(" participant track")
                + (tracks.size() == 1 ? QString() : QStringLiteral("s")) + durationSuffix(first)};
    }
    // Only the first candidate is named, so only its absence is told.
    if (const std::optional<MediaSummary> missing = missingSummary({first}, missingPaths))
        return *missing;
    return {first.fileName + durationSuffix(first)};
}

// Words the videos by their number and by whether the recording has audio candidates, since with
// audio present they are told as ignored for transcription.
RecordingSummarySidebar::MediaSummary RecordingSummarySidebar::videoSummary(const MeetingRecording &recording,
                                                                            const QSet<QString> &missingPaths)
{
    const QList<RecordingAsset> videos = recording.videoAssets();
    const bool hasAudio = !recording.audioCandidates().isEmpty();
    if (videos.isEmpty())
        return {QStringLiteral("None")};
    // Missing videos are told even when audio is there and the videos would be ignored.
    if (const std::optional<MediaSummary> missing = missingSummary(videos, missingPaths))
        return *missing;
    // A single video of twelve minutes reads "1 file, used for transcription · 12m 0s" without
    // audio and "1 file, 12m 0s, ignored for transcription" with it. The comma passed as separator
    // fits the duration into the middle of the list.
    if (videos.size() == 1) {
        if (!hasAudio)
            return {QStringLiteral("1 file, used for transcription") + durationSuffix(videos.first())};
        return {QStringLiteral("1 file") + durationSuffix(videos.first(), QStringLiteral(", "))
                + QStringLiteral(", ignored for transcription")};
    }
    // Several videos get no duration. Two of them without audio read "2 files, first used for
    // transcription".
    return {QString::number(videos.size())
            + (hasAudio ? QStringLiteral(" files, ignored for transcription")
                        : QStringLiteral(" files, first used for transcription"))};
}

// Also called with zero, because setValues fills the row even when it hides it.
QString RecordingSummarySidebar::supportSummary(qsizetype fileCount)
{
    return countedNoun(fileCount, QStringLiteral("file"));
}
