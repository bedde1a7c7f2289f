// The automatic transcription queue pane over a view model whose queue runs the whisper stand-in.

#include "AutoTranscriptionTest.h"
#include "EventLoopWaiting.h"
#include "QStringPrinting.h"
#include "WidgetDriving.h"
#include "views/settings/AutoTranscriptionQueueRow.h"
#include "views/settings/AutoTranscriptionQueueSettingsPane.h"
#include "views/widgets/ElidedLabel.h"
#include "views/widgets/Style.h"
#include "views/widgets/SymbolLabel.h"
#include "workspace/AutoTranscriptionQueueController.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>

namespace {

// Each test fills the queue, makes the pane over the workspace's queue controller and then works
// through the widgets, found by object name or by text. The helpers look the widgets up afresh on
// every call, so a test may go on using them after the pane has changed its rows.
class AutoTranscriptionQueueSettingsPaneTest : public AutoTranscriptionTest {
protected:
    // The base gets a callback that asks the workspace for its queue controller, the one
    // makePane() later builds the pane over.
    AutoTranscriptionQueueSettingsPaneTest()
        : AutoTranscriptionTest([](WorkspaceControllersOnDemand &workspace) { workspace.autoTranscriptionQueue(); })
    {
    }

    void makePane()
    {
        // The controller is taken from the workspace as it stands now, so relaunchWith() has to
        // come before this call. The pane gets a size and is shown because the helpers read row
        // positions and skip widgets that are not visible.
        pane = std::make_unique<AutoTranscriptionQueueSettingsPane>(workspace->autoTranscriptionQueue());
        pane->resize(620, 900);
        pane->show();
    }

    // Lets the pane catch up with the view model's changes.
    static void settlePane() { QCoreApplication::processEvents(); }

    // Needs a row that holds an ElidedLabel named "folderName"; the label is not checked for null.
    static QString folderName(const AutoTranscriptionQueueRow *row)
    {
        return row->findChild<ElidedLabel *>(QStringLiteral("folderName"))->text();
    }

    // The folder names of the rows from the top down.
    QStringList rowNames() const
    {
        // Applies any pending layout first, because the rows are sorted by y() below and one not
        // yet placed would report a stale position.
        pane->layout()->activate();
        QList<AutoTranscriptionQueueRow *> rows = pane->findChildren<AutoTranscriptionQueueRow *>();
        // findChildren() follows the object tree, not the screen, so the order is taken from the
        // positions. y() is relative to the parent, so the comparison relies on the rows sharing
        // one.
        std::ranges::sort(rows, {}, [](const AutoTranscriptionQueueRow *row) { return row->y(); });
        QStringList names;
        for (const AutoTranscriptionQueueRow *row : rows)
            names.append(folderName(row));
        return names;
    }

    // Returns the first row with that folder name. A missing row is recorded as a failure and
    // gives null, which the callers here use unchecked, so they name only rows that have to exist.
    AutoTranscriptionQueueRow *row(const QString &name) const
    {
        for (AutoTranscriptionQueueRow *candidate : pane->findChildren<AutoTranscriptionQueueRow *>()) {
            if (folderName(candidate) == name)
                return candidate;
        }
        ADD_FAILURE() << "no row for " << name.toStdString();
        return nullptr;
    }

    // What a row shows: its state's label and symbol, its detail (empty when none shows) and its buttons.
    struct Shown {
        QString state;
        QString symbol;
        QString detail;
        QStringList buttons;

        // Compares all four fields, with the buttons in order. PrintTo lets a failed EXPECT_EQ
        // print both sides as readable text.
        bool operator==(const Shown &) const = default;
        friend void PrintTo(const Shown &shown, std::ostream *out)
        {
            *out << shown.state.toStdString() << " / " << shown.symbol.toStdString() << " / "
                 << shown.detail.toStdString() << " / " << shown.buttons.join(QLatin1Char(',')).toStdString();
        }
    };

    // Hidden widgets count as absent: a hidden detail reads as an empty string and a hidden button
    // is left out. A queued row thus gives "Queued", "clock", an empty detail and just "Cancel",
    // whatever else the row keeps hidden.
    Shown shown(const QString &name) const
    {
        const AutoTranscriptionQueueRow *found = row(name);
        const auto *state = found->findChild<SymbolLabel *>(QStringLiteral("state"));
        const auto *detail = found->findChild<QLabel *>(QStringLiteral("detail"));
        QStringList buttons;
        for (const QPushButton *button : found->findChildren<QPushButton *>()) {
            if (isShown(button))
                buttons.append(button->text());
        }
        return {state->text(), state->symbol(), isShown(detail) ? detail->text() : QString(), buttons};
    }

    bool detailIsWarning(const QString &name) const
    {
        const auto *detail = row(name)->findChild<QLabel *>(QStringLiteral("detail"));
        // Reads the colour from the label's palette, not from drawn pixels, and compares it with
        // the warning colour derived from the application's palette.
        return detail->palette().color(QPalette::WindowText) == Style::warning(QApplication::palette());
    }

    // A failed assertion here leaves only this helper, so the test itself carries on. Events are
    // processed after the click, so the caller can read the rows at once.
    void click(const QString &name, const QString &button) const
    {
        // The search stays within the one row, as several rows carry a button with the same title.
        QPushButton *found = buttonTitled<QPushButton>(row(name), button);
        ASSERT_TRUE(found && isShown(found)) << button.toStdString();
        found->click();
        settlePane();
    }

    // The text has to match exactly and be visible; a label that exists but is hidden does not
    // count.
    bool showsNoItemsText() const
    {
        return std::ranges::any_of(pane->findChildren<QLabel *>(), [](const QLabel *label) {
            return label->text() == QStringLiteral("No queued, active, failed, or canceled recordings.")
                   && isShown(label);
        });
    }

    // The label is found by either of its two texts, so the same helper serves before and after a
    // pause. It gives null when neither text is there.
    QLabel *runState() const
    {
        for (QLabel *label : pane->findChildren<QLabel *>()) {
            if (label->text() == QStringLiteral("Paused") || label->text() == QStringLiteral("Sequential processing"))
                return label;
        }
        return nullptr;
    }

    // The title changes with the queue's state, so "Pause" is tried first and then "Resume"; null
    // means that neither button was found.
    QPushButton *pauseButton() const
    {
        QPushButton *pause = buttonTitled<QPushButton>(pane.get(), QStringLiteral("Pause"));
        return pause ? pause : buttonTitled<QPushButton>(pane.get(), QStringLiteral("Resume"));
    }

    // A member of this derived fixture is destroyed before the base's members, so the pane goes
    // before the workspace whose controller it was built over.
    std::unique_ptr<AutoTranscriptionQueueSettingsPane> pane;
};

// Being paused changes the texts but not whether the button can be used: with no row to show it
// stays disabled in both states.
TEST_F(AutoTranscriptionQueueSettingsPaneTest, AQueueWithNothingToShowCannotBePausedOrResumed)
{
    // No itemState means an empty queue. The completed case stores one item that still gives no
    // row, so it has to look just like the empty one.
    struct Case {
        const char *name;
        bool isPaused;
        std::optional<AutoTranscriptionQueueState> itemState;
        QString runState;
        QString button;
    };
    const Case cases[] = {
        {"empty", false, std::nullopt, QStringLiteral("Sequential processing"), QStringLiteral("Pause")},
        {"only completed items", false, AutoTranscriptionQueueState::completed,
         QStringLiteral("Sequential processing"), QStringLiteral("Pause")},
        {"paused and empty", true, std::nullopt, QStringLiteral("Paused"), QStringLiteral("Resume")},
    };
    for (const Case &testCase : cases) {
        SCOPED_TRACE(testCase.name);
        AutoTranscriptionQueueSnapshot queue{.isPaused = testCase.isPaused, .items = {}};
        if (testCase.itemState)
            queue.items.append(storedItem(meeting(QStringLiteral("Done")), *testCase.itemState));
        // The old pane goes before the relaunch and a new one is made after it, so that no pane is
        // left over the previous launch's queue.
        pane.reset();
        relaunchWith(queue);
        makePane();
        // Checked before its text is read, since runState() gives null when neither text is found.
        ASSERT_TRUE(runState());
        EXPECT_EQ(runState()->text(), testCase.runState);
        ASSERT_TRUE(pauseButton());
        EXPECT_EQ(pauseButton()->text(), testCase.button);
        EXPECT_FALSE(pauseButton()->isEnabled());
        EXPECT_TRUE(showsNoItemsText());
        EXPECT_TRUE(pane->findChildren<AutoTranscriptionQueueRow *>().isEmpty());
    }
}

// Follows one queue through all its visible states: two stored items that have ended, one running
// and one waiting, then a cancel, a retry that is refused and a retry that runs.
TEST_F(AutoTranscriptionQueueSettingsPaneTest, EachRowShowsItsStateAndOffersCancelOrRetry)
{
    installWhisper();
    // Kept in an optional so that the test can end the setting midway. A process takes its
    // environment when it starts, so Standup's tool goes on hanging after the reset, while the one
    // started next for Review does not.
    std::optional<ScopedEnvironment> hang(std::in_place, "WHISPER_STAND_IN_HANG", "1");
    // Budget names a model that is not installed here, which is why its retry is refused further
    // down.
    AutoTranscriptionQueueItem failed =
        storedItem(meeting(QStringLiteral("Budget")), AutoTranscriptionQueueState::failed,
                   WhisperModel::multilingualQuality, TranscriptionLanguage::english);
    failed.statusDetail = QStringLiteral("The whisper tool stopped before it finished.");
    AutoTranscriptionQueueItem canceled = storedItem(meeting(QStringLiteral("Offsite")), AutoTranscriptionQueueState::canceled);
    canceled.statusDetail = QStringLiteral("Canceled");
    relaunchWith({.isPaused = false, .items = {failed, canceled}});
    makePane();
    enqueue(meeting(QStringLiteral("Standup")), transcribingInbox());
    enqueue(meeting(QStringLiteral("Review")), transcribingInbox());
    // Standup's tool has to be running before the rows are read; otherwise Standup might still
    // show as queued.
    ASSERT_TRUE(waitForHangingTool());
    settlePane();

    EXPECT_EQ(rowNames(), (QStringList{QStringLiteral("Budget"), QStringLiteral("Offsite"), QStringLiteral("Standup"),
                                       QStringLiteral("Review")}));
    const QString cancel = QStringLiteral("Cancel");
    const QString retry = QStringLiteral("Retry");
    EXPECT_EQ(shown(QStringLiteral("Budget")),
              (Shown{QStringLiteral("Failed"), QStringLiteral("exclamationmark.triangle.fill"),
                     QStringLiteral("The whisper tool stopped before it finished."), {retry}}));
    EXPECT_TRUE(detailIsWarning(QStringLiteral("Budget")));
    EXPECT_EQ(shown(QStringLiteral("Offsite")),
              (Shown{QStringLiteral("Canceled"), QStringLiteral("xmark.circle"), QStringLiteral("Canceled"), {retry}}));
    EXPECT_FALSE(detailIsWarning(QStringLiteral("Offsite")));
    // The running row is compared field by field, leaving out the text of its detail; only its
    // colour is checked, below.
    const Shown running = shown(QStringLiteral("Standup"));
    EXPECT_EQ(running.state, QStringLiteral("In progress"));
    EXPECT_EQ(running.symbol, QStringLiteral("waveform"));
    EXPECT_EQ(running.buttons, QStringList{cancel});
    EXPECT_FALSE(detailIsWarning(QStringLiteral("Standup")));
    // The empty braces are the detail: a waiting item shows none.
    EXPECT_EQ(shown(QStringLiteral("Review")), (Shown{QStringLiteral("Queued"), QStringLiteral("clock"), {}, {cancel}}));
    EXPECT_EQ(row(QStringLiteral("Budget"))->findChild<QLabel *>(QStringLiteral("languageAndModel"))->text(),
              QStringLiteral("English \u00b7 Multilingual"));
    EXPECT_EQ(runState()->text(), QStringLiteral("Sequential processing"));
    EXPECT_TRUE(pauseButton()->isEnabled());

    // Cancelling the running item stops it at once; the next one then runs to its end and leaves the list.
    hang.reset();
    click(QStringLiteral("Standup"), cancel);
    // Read straight after the click, without waiting for an outcome, so the cancel has to show at
    // once.
    EXPECT_EQ(shown(QStringLiteral("Standup")),
              (Shown{QStringLiteral("Canceled"), QStringLiteral("xmark.circle"), QStringLiteral("Canceled"), {retry}}));
    ASSERT_TRUE(waitForOutcome(3));
    settlePane();
    // Review ran to its end and is gone, while the canceled Standup keeps its row and can be
    // retried.
    EXPECT_EQ(rowNames(), (QStringList{QStringLiteral("Budget"), QStringLiteral("Offsite"), QStringLiteral("Standup")}));

    // A retry whose model is still missing keeps the item failed and says why.
    click(QStringLiteral("Budget"), retry);
    // The state stays "Failed" and only the detail changes, from the stored message about the tool
    // to the reason the retry was refused.
    EXPECT_EQ(shown(QStringLiteral("Budget")),
              (Shown{QStringLiteral("Failed"), QStringLiteral("exclamationmark.triangle.fill"),
                     QStringLiteral("Multilingual is still missing. Install it before retrying."), {retry}}));
    EXPECT_TRUE(detailIsWarning(QStringLiteral("Budget")));

    // One that can run is queued again and runs.
    click(QStringLiteral("Offsite"), retry);
    ASSERT_TRUE(waitForOutcome(1));
    settlePane();
    // Offsite has completed, so its row is gone too; Budget and Standup keep their order.
    EXPECT_EQ(rowNames(), (QStringList{QStringLiteral("Budget"), QStringLiteral("Standup")}));
}

TEST_F(AutoTranscriptionQueueSettingsPaneTest, ThePauseButtonPausesAndResumesTheQueue)
{
    // One failed item is enough to give the pane a row, and with it a button that can be used.
    relaunchWith({.isPaused = false,
                  .items = {storedItem(meeting(QStringLiteral("Budget")), AutoTranscriptionQueueState::failed)}});
    makePane();
    ASSERT_TRUE(pauseButton()->isEnabled());

    pauseButton()->click();
    // Nothing processes events between the click and these checks, so the controller and the pane
    // both have to change within the click itself.
    EXPECT_TRUE(workspace->autoTranscriptionQueue().snapshot().isPaused);
    EXPECT_EQ(runState()->text(), QStringLiteral("Paused"));
    EXPECT_EQ(pauseButton()->text(), QStringLiteral("Resume"));

    // pauseButton() now finds the button by its "Resume" title.
    pauseButton()->click();
    EXPECT_FALSE(workspace->autoTranscriptionQueue().snapshot().isPaused);
    EXPECT_EQ(runState()->text(), QStringLiteral("Sequential processing"));
    EXPECT_EQ(pauseButton()->text(), QStringLiteral("Pause"));
}

} // namespace
