// The archive health screen over a real view model: its record cards, badges and repairs over a real archive,
// its figures, and when it asks for an inspection.

#include "ArchiveHealthInspector.h"
#include "ArchiveHealthRow.h"
#include "ArchiveHealthView.h"
#include "ArchiveMetricTile.h"
#include "BackgroundWorkWaiting.h"
#include "EventLoopWaiting.h"
#include "FileContents.h"
#include "HealthBadge.h"
#include "QStringPrinting.h"
#include "TranscriptBuilders.h"
#include "ReviewMediaArchiveTest.h"

#include <QAtomicInt>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QSemaphore>

#include <gtest/gtest.h>

#include <qcoro/qcorotask.h>

namespace {

using Tone = HealthBadge::Tone;

struct Badge {
    QString title;
    QString symbol;
    Tone tone;

    bool operator==(const Badge &) const = default;
};

void PrintTo(const Badge &badge, std::ostream *out)
{
    *out << badge.title.toStdString() << " (" << badge.symbol.toStdString() << ", tone " << int(badge.tone) << ")";
}

// Answers every inspection as the given inspector does, once the test lets that inspection go.
class GatedInspector : public ArchiveHealthInspecting {
public:
    GatedInspector(std::shared_ptr<const ArchiveHealthInspecting> source, int permits)
        : m_source(std::move(source))
        , released(permits)
    {
    }

    Result<ArchiveHealthSnapshot> inspect() const override
    {
        calls.fetchAndAddRelaxed(1);
        released.acquire();
        return m_source->inspect();
    }

private:
    std::shared_ptr<const ArchiveHealthInspecting> m_source;

public:
    mutable QAtomicInt calls;
    mutable QSemaphore released;
};

// Always finds the same.
class FixedInspector : public ArchiveHealthInspecting {
public:
    explicit FixedInspector(ArchiveHealthSnapshot snapshot)
        : m_snapshot(std::move(snapshot))
    {
    }

    Result<ArchiveHealthSnapshot> inspect() const override { return m_snapshot; }

private:
    ArchiveHealthSnapshot m_snapshot;
};

class ArchiveHealthViewTest : public ReviewMediaArchiveTest {
protected:
    // The screen, shown, once it has read the view model.
    std::unique_ptr<ArchiveHealthView> showScreen()
    {
        auto screen = std::make_unique<ArchiveHealthView>(*viewModel);
        screen->resize(1000, 800);
        screen->show();
        QCoreApplication::processEvents();
        return screen;
    }

    static ArchiveHealthRow *row(const QWidget &screen, const QString &title)
    {
        for (ArchiveHealthRow *row : screen.findChildren<ArchiveHealthRow *>()) {
            if (row->item().title == title)
                return row;
        }
        ADD_FAILURE() << "no row " << title.toStdString();
        return nullptr;
    }

    static QList<Badge> badges(const ArchiveHealthRow &row)
    {
        QList<Badge> badges;
        for (const HealthBadge *badge : row.findChildren<HealthBadge *>())
            badges.append({badge->title(), badge->systemImage(), badge->tone()});
        return badges;
    }

    static QStringList buttons(const QWidget &widget)
    {
        QStringList texts;
        for (const QPushButton *button : widget.findChildren<QPushButton *>())
            texts.append(button->text());
        return texts;
    }

    static QPushButton *button(const QWidget &widget, const QString &text)
    {
        for (QPushButton *button : widget.findChildren<QPushButton *>()) {
            if (button->text() == text)
                return button;
        }
        ADD_FAILURE() << "no button " << text.toStdString();
        return nullptr;
    }

    static std::optional<QString> explanation(const ArchiveHealthRow &row)
    {
        const auto *label = row.findChild<QLabel *>(QStringLiteral("explanation"));
        return label ? std::optional(label->text()) : std::nullopt;
    }

    static QString updatedLine(const QWidget &card)
    {
        for (const QLabel *label : card.findChildren<QLabel *>()) {
            if (label->text().startsWith(QStringLiteral("Updated ")))
                return label->text();
        }
        return {};
    }

    static QStringList tileTexts(const QWidget &screen, ArchiveMetricTile::Kind kind)
    {
        QStringList texts;
        for (const ArchiveMetricTile *tile : screen.findChildren<ArchiveMetricTile *>()) {
            if ((tile->minimumHeight() == 88) == (kind == ArchiveMetricTile::Kind::summary))
                texts.append(tile->title() + QStringLiteral(": ") + tile->value() + QStringLiteral(" / ") + tile->detail());
        }
        return texts;
    }

    static bool isShown(const QWidget &screen, const QString &text)
    {
        for (const QLabel *label : screen.findChildren<QLabel *>()) {
            if (label->text() == text)
                return label->isVisible();
        }
        return false;
    }

    void useInspector(std::shared_ptr<const ArchiveHealthInspecting> inspector)
    {
        RecordingWorkspaceViewModel::Collaborators collaborators = fixture.collaborators();
        collaborators.archiveHealthInspector = std::move(inspector);
        rebuildViewModel(std::move(collaborators));
    }

};

TEST_F(ArchiveHealthViewTest, EachRecordShowsItsBadgesExplanationAndRepairs)
{
    mediaFile(QStringLiteral("kept.m4a"));
    mediaFile(QStringLiteral("also kept.m4a"));
    save(QStringLiteral("Text only"));
    save(QStringLiteral("Reachable"), {QStringLiteral("kept.m4a"), QStringLiteral("also kept.m4a")});
    save(QStringLiteral("Partly missing"),
         {QStringLiteral("kept.m4a"), QStringLiteral("also kept.m4a"), QStringLiteral("gone.m4a")});
    save(QStringLiteral("All missing"), {QStringLiteral("gone.m4a"), QStringLiteral("gone too.m4a")});
    ASSERT_TRUE(writeFileAtomically(QDir(fixture.archive).filePath(QStringLiteral("Transcripts/Broken.quorvane.json")),
                                    "{\"title\": \"half"));
    QCoro::waitFor(viewModel->refreshArchiveHealth());
    const auto screen = showScreen();

    const Badge readable{QStringLiteral("Transcript readable"), QStringLiteral("checkmark.circle.fill"), Tone::positive};
    const Badge playable{QStringLiteral("Playback available"), QStringLiteral("play.circle.fill"), Tone::positive};
    const Badge unplayable{QStringLiteral("Playback unavailable"), QStringLiteral("play.slash"), Tone::neutral};
    struct Case {
        QString title;
        QList<Badge> badges;
        std::optional<QString> explanation;
        QStringList buttons;
    };
    const Case cases[] = {
        {QStringLiteral("Text only"),
         {readable, {QStringLiteral("No media referenced"), QStringLiteral("minus.circle"), Tone::neutral}, unplayable},
         QStringLiteral("This readable transcript does not reference playback media. This is expected for text-only "
                        "transcripts."),
         {QStringLiteral("Open")}},
        {QStringLiteral("Reachable"),
         {readable, {QStringLiteral("Media reachable"), QStringLiteral("externaldrive.fill.badge.checkmark"), Tone::positive},
          playable},
         std::nullopt,
         {QStringLiteral("Open"), QStringLiteral("Reveal Media")}},
        {QStringLiteral("Partly missing"),
         {readable,
          {QStringLiteral("2 reachable · 1 missing"), QStringLiteral("externaldrive.fill.badge.checkmark"), Tone::warning},
          playable},
         QStringLiteral("The transcript is still readable. 1 referenced media file is missing; choose Locate Media to "
                        "relink one explicitly."),
         {QStringLiteral("Open"), QStringLiteral("Reveal Media"), QStringLiteral("Locate Media…")}},
        {QStringLiteral("All missing"),
         {readable, {QStringLiteral("Media missing"), QStringLiteral("externaldrive.badge.exclamationmark"), Tone::warning},
          unplayable},
         QStringLiteral("The transcript is still readable. 2 referenced media files are missing; choose Locate Media "
                        "to relink one explicitly."),
         {QStringLiteral("Open"), QStringLiteral("Locate Media…")}},
    };
    for (const Case &testCase : cases) {
        SCOPED_TRACE(testCase.title.toStdString());
        const ArchiveHealthRow *card = row(*screen, testCase.title);
        ASSERT_TRUE(card);
        EXPECT_EQ(badges(*card), testCase.badges);
        EXPECT_EQ(explanation(*card), testCase.explanation);
        EXPECT_EQ(buttons(*card), testCase.buttons);
        EXPECT_EQ(card->outline(), RoundedPanel::Outline::subtle);
        EXPECT_TRUE(card->findChild<QLabel *>(QStringLiteral("recordIcon")));
        EXPECT_TRUE(updatedLine(*card).startsWith(QStringLiteral("Updated Mar "))) << updatedLine(*card).toStdString();
        EXPECT_TRUE(updatedLine(*card).contains(QStringLiteral(", 2026, "))) << updatedLine(*card).toStdString();
    }

    const ArchiveHealthRow *broken = row(*screen, QStringLiteral("Broken"));
    ASSERT_TRUE(broken);
    ASSERT_TRUE(broken->item().invalidExplanation);
    EXPECT_EQ(badges(*broken),
              (QList<Badge>{{QStringLiteral("Transcript invalid"), QStringLiteral("exclamationmark.triangle.fill"), Tone::warning},
                            {QStringLiteral("Media unknown"), QStringLiteral("questionmark.circle"), Tone::neutral},
                            unplayable}));
    EXPECT_EQ(explanation(*broken), broken->item().invalidExplanation);
    EXPECT_EQ(buttons(*broken), QStringList{QStringLiteral("Reveal Record")});
    EXPECT_EQ(broken->outline(), RoundedPanel::Outline::warning);
    EXPECT_TRUE(broken->findChild<QLabel *>(QStringLiteral("invalidRecordIcon")));
    EXPECT_EQ(button(*broken, QStringLiteral("Reveal Record"))->toolTip(),
              QStringLiteral("Reveal the unchanged transcript record in the file manager"));
}

TEST_F(ArchiveHealthViewTest, TheRepairsRevealOpenAndRelinkThroughTheViewModel)
{
    const QString kept = mediaFile(QStringLiteral("kept.m4a"));
    save(QStringLiteral("Reachable"), {QStringLiteral("kept.m4a")});
    const TranscriptDocument partly = save(QStringLiteral("Partly missing"), {QStringLiteral("kept.m4a"), QStringLiteral("gone.m4a")});
    const QString brokenFile = QDir(fixture.archive).filePath(QStringLiteral("Transcripts/Broken.quorvane.json"));
    ASSERT_TRUE(writeFileAtomically(brokenFile, "not json"));
    viewModel->showArchiveHealth();
    ASSERT_TRUE(waitUntil([&] { return !viewModel->isRefreshingArchiveHealth(); }));
    const auto screen = showScreen();

    // Revealing changes nothing: the screen stays, and the invalid record is only handed to the file manager.
    button(*row(*screen, QStringLiteral("Broken")), QStringLiteral("Reveal Record"))->click();
    button(*row(*screen, QStringLiteral("Reachable")), QStringLiteral("Reveal Media"))->click();
    EXPECT_EQ(fixture.platform->revealedFiles, (QStringList{row(*screen, QStringLiteral("Broken"))->item().transcriptRecordURL, kept}));
    EXPECT_TRUE(viewModel->isViewingArchiveHealth());
    EXPECT_EQ(viewModel->transcript(), std::nullopt);

    button(*row(*screen, QStringLiteral("Reachable")), QStringLiteral("Open"))->click();
    ASSERT_TRUE(viewModel->transcript());
    EXPECT_EQ(viewModel->transcript()->title, QStringLiteral("Reachable"));
    EXPECT_TRUE(viewModel->isViewingArchiveHealthResult());
    EXPECT_FALSE(viewModel->isViewingArchiveHealth());

    // The chooser relinks the first missing reference of the opened record; cancelled, the record stays open.
    button(*row(*screen, QStringLiteral("Partly missing")), QStringLiteral("Locate Media…"))->click();
    ASSERT_EQ(fixture.platform->fileChoosers.size(), 1);
    EXPECT_EQ(fixture.platform->fileChoosers.first().chooser.title, QStringLiteral("Locate Review Media"));
    EXPECT_EQ(viewModel->transcript()->title, QStringLiteral("Partly missing"));
    EXPECT_EQ(viewModel->selectedReviewSourceID(), partly.reviewMediaSources.at(1).id);
}

TEST_F(ArchiveHealthViewTest, TheFiguresCountRecordsAndShowMeasuredStorage)
{
    ArchiveHealthSnapshot measured;
    measured.storage = {.archiveFolderBytes = 1'234'567,
                        .transcriptionModelBytes = 1'500'000'000,
                        .transcriptionModelFileCount = 1,
                        .speakerModelBytes = 0,
                        .speakerModelFileCount = 0};
    auto inspector = std::make_shared<GatedInspector>(std::make_shared<FixedInspector>(measured), 100);
    useInspector(inspector);
    QCoro::waitFor(viewModel->refreshArchiveHealth());
    const auto screen = showScreen();

    // Measured model files make the snapshot something: showing it asks for no other inspection.
    ASSERT_TRUE(waitForBackgroundWork());
    EXPECT_EQ(inspector->calls.loadRelaxed(), 1);
    EXPECT_EQ(tileTexts(*screen, ArchiveMetricTile::Kind::summary),
              (QStringList{QStringLiteral("Transcript records: 0 / Every saved record found"),
                           QStringLiteral("Readable: 0 / Transcript text remains usable"),
                           QStringLiteral("Invalid: 0 / Records left unchanged"),
                           QStringLiteral("Playback available: 0 / At least one media source reachable"),
                           QStringLiteral("Missing media: 0 / Readable transcript may still be available")}));
    EXPECT_EQ(tileTexts(*screen, ArchiveMetricTile::Kind::storage),
              (QStringList{QStringLiteral("Quorvane archive folder: 1.2 MB / All local files except transcription and "
                                          "speaker model folders"),
                           QStringLiteral("Installed transcription model files: 1.5 GB / 1 local model file measured"),
                           QStringLiteral("Installed speaker model folder: 0 bytes / 0 local model files measured")}));
    EXPECT_TRUE(isShown(*screen, QStringLiteral("No Saved Transcript Records")));
    EXPECT_FALSE(isShown(*screen, QStringLiteral("Inspecting local archive files…")));

    for (const auto &[count, detail] : {std::pair{0, QStringLiteral("0 local model files measured")},
                                        std::pair{1, QStringLiteral("1 local model file measured")},
                                        std::pair{2, QStringLiteral("2 local model files measured")}})
        EXPECT_EQ(ArchiveHealthView::fileCountDetail(count), detail);
}

TEST_F(ArchiveHealthViewTest, TheOverviewCountsAnItemInEveryTileItBelongsTo)
{
    mediaFile(QStringLiteral("kept.m4a"));
    save(QStringLiteral("Partly missing"), {QStringLiteral("kept.m4a"), QStringLiteral("gone.m4a")});
    save(QStringLiteral("Reachable"), {QStringLiteral("kept.m4a")});
    save(QStringLiteral("Text only"));
    ASSERT_TRUE(writeFileAtomically(QDir(fixture.archive).filePath(QStringLiteral("Transcripts/Broken.quorvane.json")),
                                    "[]"));
    QCoro::waitFor(viewModel->refreshArchiveHealth());
    const auto screen = showScreen();
    QStringList values;
    for (const ArchiveMetricTile *tile : screen->findChildren<ArchiveMetricTile *>())
        values.append(tile->value());
    // A record with a reachable and a missing file counts in both media tiles; the invalid record in neither.
    EXPECT_EQ(values.mid(0, 5), (QStringList{QStringLiteral("4"), QStringLiteral("3"), QStringLiteral("1"),
                                             QStringLiteral("2"), QStringLiteral("1")}));
}

TEST_F(ArchiveHealthViewTest, AnEmptySnapshotIsInspectedOnShowingWithProgressInTheHeaderAndTheRecords)
{
    auto inspector = std::make_shared<GatedInspector>(std::make_shared<FixedInspector>(ArchiveHealthSnapshot::empty()), 0);
    useInspector(inspector);
    const auto screen = showScreen();
    ASSERT_TRUE(viewModel->isRefreshingArchiveHealth()) << "shown with nothing inspected, the screen asks";
    ASSERT_TRUE(waitUntil([&] { return inspector->calls.loadRelaxed() == 1; }));
    QCoreApplication::processEvents();

    QPushButton *refresh = screen->findChild<QPushButton *>(QStringLiteral("refreshArchiveHealth"));
    EXPECT_FALSE(refresh->isEnabled());
    EXPECT_EQ(refresh->accessibleName(), QStringLiteral("Refreshing Archive Health"));
    EXPECT_EQ(refresh->accessibleDescription(),
              QStringLiteral("Rechecks local transcript records, referenced media, and measured storage"));
    EXPECT_TRUE(isShown(*screen, QStringLiteral("Inspecting local archive files…")));
    EXPECT_FALSE(isShown(*screen, QStringLiteral("No Saved Transcript Records")));

    inspector->released.release();
    ASSERT_TRUE(waitUntil([&] { return !viewModel->isRefreshingArchiveHealth(); }));
    QCoreApplication::processEvents();
    EXPECT_TRUE(refresh->isEnabled());
    EXPECT_EQ(refresh->text(), QStringLiteral("Refresh"));
    EXPECT_TRUE(isShown(*screen, QStringLiteral("No Saved Transcript Records")));

    // Still empty: shown again, the screen asks again; the Refresh button asks as well.
    screen->hide();
    inspector->released.release(2);
    screen->show();
    ASSERT_TRUE(waitUntil([&] { return !viewModel->isRefreshingArchiveHealth(); }));
    EXPECT_EQ(inspector->calls.loadRelaxed(), 2);
    QCoreApplication::processEvents();
    refresh->click();
    ASSERT_TRUE(waitUntil([&] { return !viewModel->isRefreshingArchiveHealth(); }));
    EXPECT_EQ(inspector->calls.loadRelaxed(), 3);
}

TEST_F(ArchiveHealthViewTest, WhileARefreshRunsOverRecordsTheRowsStayUntilTheNewSnapshotArrives)
{
    auto inspector = std::make_shared<GatedInspector>(std::make_shared<ArchiveHealthInspector>(fixture.archive), 1);
    useInspector(inspector);
    save(QStringLiteral("Weekly"));
    QCoro::waitFor(viewModel->refreshArchiveHealth());
    const auto screen = showScreen();
    save(QStringLiteral("Planning"));

    viewModel->refreshArchiveHealthInBackground();
    ASSERT_TRUE(waitUntil([&] { return inspector->calls.loadRelaxed() == 2; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(screen->findChildren<ArchiveHealthRow *>().size(), 1);
    EXPECT_FALSE(isShown(*screen, QStringLiteral("Inspecting local archive files…")));
    EXPECT_FALSE(screen->findChild<QPushButton *>(QStringLiteral("refreshArchiveHealth"))->isEnabled());

    inspector->released.release();
    ASSERT_TRUE(waitUntil([&] { return !viewModel->isRefreshingArchiveHealth(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(screen->findChildren<ArchiveHealthRow *>().size(), 2);
}

} // namespace
