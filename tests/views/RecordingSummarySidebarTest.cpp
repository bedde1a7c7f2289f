/*
 * Checks the texts, symbols and warning marks of the inbox and archive sidebars as plain widgets,
 * mostly without putting them on screen. The helpers build recordings in memory from made-up
 * paths; a test hands them over through setValues(), together with a status, missing paths or a
 * saved transcript, and then reads the result back from the child widgets by title or text.
 * Several tests feed one sidebar with case after case, so a row left over from the values before
 * would fail the next case.
 */
#include "QStringPrinting.h"
#include "RecordingBuilders.h"
#include "views/archive/TranscriptArchiveSidebar.h"
#include "views/inbox/RecordingChoiceSidebar.h"
#include "views/inbox/RecordingSummarySidebar.h"
#include "views/widgets/ElidedLabel.h"
#include "views/widgets/SidebarMetric.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The path must stay under the folder recordingOf() uses. Leaving out the duration makes a file of
// unknown length, for which the texts carry no time.
RecordingAsset asset(const QString &fileName, RecordingAssetKind kind, std::optional<double> duration = std::nullopt)
{
    RecordingAsset made = assetAt(QStringLiteral("/meetings/Sync/") + fileName, kind);
    made.durationSeconds = duration;
    return made;
}

MeetingRecording recordingOf(QList<RecordingAsset> assets)
{
    return recordingIn(QStringLiteral("/meetings/Sync"), std::move(assets));
}

// The metric rows the sidebar shows, title to value.
QMap<QString, QString> shownMetrics(const RecordingSummarySidebar &sidebar)
{
    // isHidden() is asked because isVisible() stays false for the children of a sidebar that was
    // never shown; what counts is whether the row itself is hidden. The map sorts by title, so
    // keys() come back alphabetically, not in screen order.
    QMap<QString, QString> shown;
    for (const SidebarMetric *metric : sidebar.findChildren<SidebarMetric *>())
        if (!metric->isHidden())
            shown.insert(metric->title(), metric->value());
    return shown;
}

// Whether a label shows the text, whole or shortened to its width.
bool showsText(const QWidget &widget, const QString &text)
{
    // Elided labels are searched apart from plain ones. Their text() is the full text even when
    // the screen shows a shortened one, so a narrow sidebar does not make a search fail. The whole
    // text has to match; a part of it is not enough.
    const QList<QLabel *> labels = widget.findChildren<QLabel *>();
    const QList<ElidedLabel *> elided = widget.findChildren<ElidedLabel *>();
    return std::ranges::any_of(labels, [&](const QLabel *label) { return !label->isHidden() && label->text() == text; })
        || std::ranges::any_of(elided, [&](const ElidedLabel *label) { return !label->isHidden() && label->text() == text; });
}

TEST(RecordingSummarySidebar, TranscriptionSourceAndVideoTextsFollowTheMedia)
{
    const auto participant = [](const QString &name, std::optional<double> duration = std::nullopt) {
        return asset(QStringLiteral("audio record/") + name, RecordingAssetKind::participantAudio, duration);
    };
    struct Case {
        const char *what;
        QList<RecordingAsset> assets;
        QString transcriptionSource;
        QString video;
    };
    // Audio takes precedence, and a video is the source only when there is no audio; of two videos
    // the first is used. Participant tracks are counted, with the length of the first: 2467
    // seconds are 41 times 60 plus 7, so “41m 7s”, though the other two tracks have no length. A
    // mixed audio file is named instead, as with 720 seconds giving “meeting.m4a · 12m 0s”.
    const Case cases[] = {
        {"nothing transcribable", {asset(QStringLiteral("chat.txt"), RecordingAssetKind::chatText)},
         QStringLiteral("No transcribable media found"), QStringLiteral("None")},
        {"mixed audio with a duration", {asset(QStringLiteral("meeting.m4a"), RecordingAssetKind::audio, 720)},
         QStringLiteral("meeting.m4a · 12m 0s"), QStringLiteral("None")},
        {"three tracks and a video with a duration",
         {participant(QStringLiteral("a.m4a"), 2467), participant(QStringLiteral("b.m4a")), participant(QStringLiteral("c.m4a")),
          asset(QStringLiteral("meeting.mp4"), RecordingAssetKind::video, 2467)},
         QStringLiteral("3 participant tracks · 41m 7s"), QStringLiteral("1 file, 41m 7s, ignored for transcription")},
        {"one track, a video without a duration",
         {participant(QStringLiteral("a.m4a")), asset(QStringLiteral("meeting.mp4"), RecordingAssetKind::video)},
         QStringLiteral("1 participant track"), QStringLiteral("1 file, ignored for transcription")},
        {"one video alone", {asset(QStringLiteral("meeting.mp4"), RecordingAssetKind::video, 65)},
         QStringLiteral("meeting.mp4 · 1m 5s"), QStringLiteral("1 file, used for transcription · 1m 5s")},
        {"two videos alone",
         {asset(QStringLiteral("first.mp4"), RecordingAssetKind::video), asset(QStringLiteral("second.mp4"), RecordingAssetKind::video)},
         QStringLiteral("first.mp4"), QStringLiteral("2 files, first used for transcription")},
        {"two videos and audio",
         {asset(QStringLiteral("meeting.m4a"), RecordingAssetKind::audio), asset(QStringLiteral("first.mp4"), RecordingAssetKind::video),
          asset(QStringLiteral("second.mp4"), RecordingAssetKind::video)},
         QStringLiteral("meeting.m4a"), QStringLiteral("2 files, ignored for transcription")},
    };
    RecordingSummarySidebar sidebar;
    for (const Case &each : cases) {
        // Fields not named here get their defaults, so each call replaces the whole state, not
        // just the recording.
        sidebar.setValues({.recording = recordingOf(each.assets)});
        const QMap<QString, QString> shown = shownMetrics(sidebar);
        // value() gives an empty string for a row that is hidden or absent, which fails here
        // because every expected text has content.
        EXPECT_EQ(shown.value(QStringLiteral("Transcription source")), each.transcriptionSource) << each.what;
        EXPECT_EQ(shown.value(QStringLiteral("Video")), each.video) << each.what;
    }
}

// Files removed or moved since the folder was read are not named as if they were there: the rows say, in the
// archive health's words, how many are missing, with its warning symbol.
TEST(RecordingSummarySidebar, MediaGoneFromItsFolderIsToldInsteadOfNamed)
{
    const auto participant = [](const QString &name, std::optional<double> duration = std::nullopt) {
        return asset(QStringLiteral("audio record/") + name, RecordingAssetKind::participantAudio, duration);
    };
    // Has to build the very path that asset() gives the file, as missing media are matched by full
    // path.
    const auto at = [](const QString &name) { return QStringLiteral("/meetings/Sync/") + name; };
    const QString missingSymbol = QStringLiteral("externaldrive.badge.exclamationmark");
    struct Case {
        const char *what;
        QList<RecordingAsset> assets;
        QSet<QString> missing;
        QString transcriptionSource;
        QString video;
    };
    // The source row only cares about files it would use: with b.m4a gone it counts two of three
    // tracks and drops the length, but a missing second audio file leaves “meeting.m4a” standing.
    // The video row counts its own files, so the only video gone, being source and video at once,
    // turns both rows to “Media missing”.
    const Case cases[] = {
        {"the mixed audio gone", {asset(QStringLiteral("meeting.m4a"), RecordingAssetKind::audio, 720)},
         {at(QStringLiteral("meeting.m4a"))}, QStringLiteral("Media missing"), QStringLiteral("None")},
        {"one of three tracks gone",
         {participant(QStringLiteral("a.m4a"), 2467), participant(QStringLiteral("b.m4a")), participant(QStringLiteral("c.m4a")),
          asset(QStringLiteral("meeting.mp4"), RecordingAssetKind::video, 2467)},
         {at(QStringLiteral("audio record/b.m4a"))}, QStringLiteral("2 reachable · 1 missing"),
         QStringLiteral("1 file, 41m 7s, ignored for transcription")},
        {"the only video gone", {asset(QStringLiteral("meeting.mp4"), RecordingAssetKind::video, 65)},
         {at(QStringLiteral("meeting.mp4"))}, QStringLiteral("Media missing"), QStringLiteral("Media missing")},
        {"one of two videos gone beside the audio",
         {asset(QStringLiteral("meeting.m4a"), RecordingAssetKind::audio), asset(QStringLiteral("first.mp4"), RecordingAssetKind::video),
          asset(QStringLiteral("second.mp4"), RecordingAssetKind::video)},
         {at(QStringLiteral("second.mp4"))}, QStringLiteral("meeting.m4a"), QStringLiteral("1 reachable · 1 missing")},
        {"a second audio file gone, the one named still there",
         {asset(QStringLiteral("meeting.m4a"), RecordingAssetKind::audio), asset(QStringLiteral("other.m4a"), RecordingAssetKind::audio)},
         {at(QStringLiteral("other.m4a"))}, QStringLiteral("meeting.m4a"), QStringLiteral("None")},
    };
    RecordingSummarySidebar sidebar;
    for (const Case &each : cases) {
        sidebar.setValues({.recording = recordingOf(each.assets), .missingMediaPaths = each.missing});
        const QList<SidebarMetric *> metrics = sidebar.findChildren<SidebarMetric *>();
        for (const auto &[title, text] : {std::pair{QStringLiteral("Transcription source"), each.transcriptionSource},
                                          std::pair{QStringLiteral("Video"), each.video}}) {
            const auto metric = std::ranges::find(metrics, title, &SidebarMetric::title);
            ASSERT_NE(metric, metrics.end());
            EXPECT_EQ((*metric)->value(), text) << each.what;
            // Taken from the expected text, so the comparison works both ways: a row with
            // “missing” must carry the symbol and the warning, and a row without it, such as
            // “None”, must have neither.
            const bool toldMissing = text.contains(QStringLiteral("missing"));
            EXPECT_EQ((*metric)->symbolName() == missingSymbol, toldMissing) << each.what << ' ' << title.toStdString();
            EXPECT_EQ((*metric)->warns(), toldMissing) << each.what << ' ' << title.toStdString();
        }
    }
}

TEST(RecordingSummarySidebar, StatusTextsAndSymbolsAndTheDetailOnlyForAttention)
{
    struct Case {
        RecordingStatus status;
        std::optional<QString> detail;
        QString text;
        QString symbol;
    };
    const QString failed = QStringLiteral("Transcription failed.");
    // The failure detail is given to notTranscribed as well and must not appear there.
    // needsAttention comes twice: without a detail the text stops before the colon, with one it
    // reads “Needs attention: Transcription failed.”
    const Case cases[] = {
        {RecordingStatus::new_, std::nullopt, QStringLiteral("New"), QStringLiteral("sparkles")},
        {RecordingStatus::notTranscribed, failed, QStringLiteral("Ready to transcribe"), QStringLiteral("circle")},
        {RecordingStatus::inProgress, std::nullopt, QStringLiteral("Transcribing"), QStringLiteral("clock")},
        {RecordingStatus::transcriptSaved, std::nullopt, QStringLiteral("Transcript saved"),
         QStringLiteral("checkmark.circle.fill")},
        {RecordingStatus::needsAttention, std::nullopt, QStringLiteral("Needs attention"),
         QStringLiteral("exclamationmark.triangle.fill")},
        {RecordingStatus::needsAttention, failed, QStringLiteral("Needs attention: Transcription failed."),
         QStringLiteral("exclamationmark.triangle.fill")},
    };
    RecordingSummarySidebar sidebar;
    for (const Case &each : cases) {
        sidebar.setValues({.recording = recordingOf({}), .recordingStatus = each.status, .recordingStatusDetail = each.detail});
        const QList<SidebarMetric *> metrics = sidebar.findChildren<SidebarMetric *>();
        const auto status = std::ranges::find(metrics, QStringLiteral("Status"), &SidebarMetric::title);
        ASSERT_NE(status, metrics.end());
        EXPECT_EQ((*status)->value(), each.text);
        EXPECT_EQ((*status)->symbolName(), each.symbol) << each.text.toStdString();
    }
}

TEST(RecordingSummarySidebar, TextFilesAndSavedTranscriptRowsOnlyWhenThereAreSome)
{
    RecordingSummarySidebar sidebar;
    // With audio only and no saved transcript three rows remain. Their order in the comparison is
    // the map's, by title.
    sidebar.setValues({.recording = recordingOf({asset(QStringLiteral("meeting.m4a"), RecordingAssetKind::audio)})});
    EXPECT_EQ(shownMetrics(sidebar).keys(), (QStringList{QStringLiteral("Status"), QStringLiteral("Transcription source"),
                                                         QStringLiteral("Video")}));
    EXPECT_TRUE(showsText(sidebar, QStringLiteral("Recording")));
    // The last part of the folder path /meetings/Sync serves as the recording's name.
    EXPECT_TRUE(showsText(sidebar, QStringLiteral("Sync")));

    // The captions file counts as text and the audio does not, hence “1 file”. The saved
    // transcript row names the archive and not the path.
    sidebar.setValues({
        .recording = recordingOf({asset(QStringLiteral("meeting.m4a"), RecordingAssetKind::audio),
                                  asset(QStringLiteral("captions.vtt"), RecordingAssetKind::captions)}),
        .savedTranscriptURL = QStringLiteral("/archive/Transcripts/Recording-abc.quorvane.json"),
    });
    EXPECT_EQ(shownMetrics(sidebar).value(QStringLiteral("Text files")), QStringLiteral("1 file"));
    EXPECT_EQ(shownMetrics(sidebar).value(QStringLiteral("Saved transcript")), QStringLiteral("In the Quorvane archive"));

    // One that cannot be read is no transcript in the archive, whatever status was stored before: the sidebar says
    // so, and names neither its file nor what the reader made of it.
    sidebar.setValues({
        .recording = recordingOf({asset(QStringLiteral("meeting.m4a"), RecordingAssetKind::audio)}),
        .savedTranscriptURL = QStringLiteral("/archive/Transcripts/Recording-abc.quorvane.json"),
        .isSavedTranscriptUnreadable = true,
        .recordingStatus = RecordingStatus::needsAttention,
        .recordingStatusDetail = QStringLiteral("The saved transcript of “Sync” is damaged (…). It is at "
                                                "“/archive/Transcripts/Recording-abc.quorvane.json”."),
    });
    // The flag decides, not the presence of a path: savedTranscriptURL is the same as before, yet
    // the row changes, and the stored detail gives way to a fixed sentence.
    EXPECT_EQ(shownMetrics(sidebar).value(QStringLiteral("Saved transcript")), QStringLiteral("Saved transcript unreadable"));
    EXPECT_EQ(shownMetrics(sidebar).value(QStringLiteral("Status")),
              QStringLiteral("Needs attention: Quorvane could not read the saved transcript. It was left unchanged."));

    // Captions and chat text both count, giving two. No saved path is passed this time, so the row
    // from the calls before has to disappear.
    sidebar.setValues({.recording = recordingOf({asset(QStringLiteral("captions.vtt"), RecordingAssetKind::captions),
                                                 asset(QStringLiteral("chat.txt"), RecordingAssetKind::chatText)})});
    EXPECT_EQ(shownMetrics(sidebar).value(QStringLiteral("Text files")), QStringLiteral("2 files"));
    EXPECT_FALSE(shownMetrics(sidebar).contains(QStringLiteral("Saved transcript")));
}

TEST(RecordingSummarySidebar, TheSampleShowsWhatItIsInsteadOfItsFolder)
{
    RecordingSummarySidebar sidebar;
    // The recording still lies in /meetings/Sync, so the flag alone has to keep that path from
    // being shown.
    sidebar.setValues({.recording = recordingOf({}), .isIncludedSample = true});
    EXPECT_TRUE(showsText(sidebar, QStringLiteral("Included Sample")));
    EXPECT_TRUE(showsText(sidebar, QStringLiteral("Synthetic · copied to this computer")));
    EXPECT_FALSE(showsText(sidebar, QStringLiteral("/meetings/Sync")));
}

TEST(RecordingSummarySidebar, ItsButtonsAskToRevealAndToImport)
{
    RecordingSummarySidebar sidebar;
    QSignalSpy reveal(&sidebar, &RecordingSummarySidebar::revealRequested);
    QSignalSpy import(&sidebar, &RecordingSummarySidebar::importRequested);
    // click() does nothing on a disabled button, so a count of one also shows that each button is
    // enabled before any values are set, and that no second button asks for the same.
    for (QPushButton *button : sidebar.findChildren<QPushButton *>()) {
        if (button->text() == QStringLiteral("Reveal in File Manager") || button->text() == QStringLiteral("Import Recording Folder…"))
            button->click();
    }
    EXPECT_EQ(reveal.size(), 1);
    EXPECT_EQ(import.size(), 1);
}

TEST(RecordingSidebars, CountsReadAsTheyShould)
{
    struct Case {
        qsizetype count;
        bool hasSample;
        QString summary;
        QString hint;
    };
    // The count leaves the sample out: two meetings and the sample read “2 plus sample”, and zero
    // meetings with it give no number at all. The hint changes with the sample too.
    const Case cases[] = {
        {0, true, QStringLiteral("Included sample ready"), QStringLiteral("Choose a meeting or explore the sample.")},
        {2, true, QStringLiteral("2 plus sample"), QStringLiteral("Choose a meeting or explore the sample.")},
        {1, false, QStringLiteral("1 found"), QStringLiteral("Choose one meeting to transcribe.")},
    };
    RecordingChoiceSidebar choices;
    for (const Case &each : cases) {
        choices.setValues(each.count, each.hasSample);
        EXPECT_TRUE(showsText(choices, each.summary)) << each.summary.toStdString();
        EXPECT_TRUE(showsText(choices, each.hint)) << each.hint.toStdString();
    }

    TranscriptArchiveSidebar archive;
    // Zero is written out like the other counts; the text is not hidden.
    for (const auto &[count, text] : {std::pair{0, "0 saved"}, std::pair{1, "1 saved"}, std::pair{3, "3 saved"}}) {
        archive.setSavedTranscriptCount(count);
        EXPECT_TRUE(showsText(archive, QString::fromLatin1(text))) << text;
    }
}

TEST(RecordingSummarySidebar, ALongNameTakesAtMostThreeLinesAndEndsInAnEllipsis)
{
    RecordingSummarySidebar sidebar;
    const QString name = QStringLiteral("Quarterly planning with the northern region sales team and the partners from "
                                        "the logistics side about next year's budget and hiring");
    sidebar.setValues({.recording = recordingIn(QStringLiteral("/meetings/") + name,
                                                {assetAt(QStringLiteral("/meetings/") + name + QStringLiteral("/a.m4a"),
                                                         RecordingAssetKind::audio)})});
    // Narrow enough for the name to need more than three lines. Showing the sidebar and running
    // the events lets the layout settle, so that the height and the shortened text can be
    // measured.
    sidebar.resize(260, 700);
    sidebar.show();
    QCoreApplication::processEvents();
    const QList<ElidedLabel *> labels = sidebar.findChildren<ElidedLabel *>();
    // text() keeps the full name, which is how the label is found; shownText() is what remains of
    // it on screen.
    const auto headline = std::ranges::find(labels, name, &ElidedLabel::text);
    ASSERT_NE(headline, labels.end());
    // Font heights can be fractions: at 16.5 three lines are 49.5, and cutting that to 49 would
    // reject a label of 50 pixels. Rounding up allows it.
    EXPECT_LE((*headline)->height(), int(std::ceil(3 * QFontMetricsF((*headline)->font()).height())));
    EXPECT_TRUE((*headline)->shownText().endsWith(QChar(0x2026))) << (*headline)->shownText().toStdString();
    EXPECT_TRUE((*headline)->shownText().startsWith(QStringLiteral("Quarterly planning")));
}

TEST(RecordingSummarySidebar, EverySidebarNamesTheImportCommandAsTheMenuDoes)
{
    RecordingSummarySidebar summary;
    RecordingChoiceSidebar choices;
    TranscriptArchiveSidebar archive;
    for (const QWidget *sidebar : std::initializer_list<const QWidget *>{&summary, &choices, &archive}) {
        QStringList imports;
        for (const QPushButton *button : sidebar->findChildren<QPushButton *>())
            if (button->text().startsWith(QStringLiteral("Import")))
                imports.append(button->text());
        // Comparing the whole list catches a second import button as well as one with other
        // wording, since any button text starting with “Import” is collected.
        EXPECT_EQ(imports, QStringList{QStringLiteral("Import Recording Folder…")}) << sidebar->metaObject()->className();
    }
}

} // namespace
