// The language and local model pane over the application's transcription controller, built with only what it stands
// on, whose downloads come from a server of the test's own.

#include "EventLoopWaiting.h"
#include "LocalHttpServer.h"
#include "ModelDownloadTargets.h"
#include "QStringPrinting.h"
#include "WidgetDriving.h"
#include "WorkspaceFixture.h"
#include "services/WhisperProvisioner.h"
#include "views/settings/LanguageAndModelSettingsPane.h"
#include "views/widgets/ElidedLabel.h"
#include "workspace/BackgroundWork.h"
#include "workspace/StatusAlertsController.h"
#include "workspace/TranscriptionController.h"
#include "workspace/WorkspaceControllersOnDemand.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>

#include <gtest/gtest.h>

namespace {

// The model picker's entries are found and compared by these whole strings, so a change to a
// title, dash, dot or size in the pane has to be made here too.
const QString fastEnglish = QStringLiteral("Fast English \u2014 English only \u00b7 31 MB");
const QString multilingual = QStringLiteral("Multilingual \u2014 Required for Auto and Chinese \u00b7 181 MB");

// Each test starts with English and Fast English chosen, and with Fast English installed but
// Multilingual not. That one missing model is what the download tests work on. Results are read
// from the pane's widgets and from the controller, so that a pane that lags behind or contradicts
// its controller shows.
class LanguageAndModelSettingsPaneTest : public ::testing::Test {
protected:
    // Downloads come from the test's server unless another hub is given. The tool and the English model are
    // installed before the controller starts, which finds them then.
    explicit LanguageAndModelSettingsPaneTest(std::optional<QUrl> modelHub = std::nullopt)
    {
        // The address goes into the fixture before fixture.collaborators() is called below.
        // Without a hub passed in, value_or falls back to the test's own server.
        fixture.modelHub = modelHub.value_or(server.url());
        fixture.whisper.installTool(bundledTool);
        fixture.whisper.writeModel(QDir(fixture.whisper.modelsFolder()).filePath(fileName(WhisperModel::fastEnglish)));
        controllers = fixture.makeControllersFor(
            [](WorkspaceControllersOnDemand &view) { view.transcription(); }, fixture.collaborators());
        transcription = &controllers->transcription();
        pane = std::make_unique<LanguageAndModelSettingsPane>(*transcription);
        languagePicker = findPicker(QStringLiteral("Spoken language"));
        modelPicker = findPicker(QStringLiteral("Model"));
    }

    // A download still running ends before the server and the folders go.
    ~LanguageAndModelSettingsPaneTest() override
    {
        // The pane stands on a controller that the controllers object owns, so it goes first.
        // Waiting for the thread pool comes last in this body, and the server and the fixture are
        // destroyed only after the body ends, so background work still finds both while it
        // finishes.
        pane.reset();
        controllers.reset();
        backgroundThreadPool(BackgroundPriority::userInitiated)->waitForDone();
    }

    // Tells the two combo boxes apart by accessible name, which also pins the names a screen
    // reader gets. A missing one is reported with ADD_FAILURE, since the ASSERT macros cannot be
    // used in a function that returns a value.
    QComboBox *findPicker(const QString &name) const
    {
        for (QComboBox *picker : pane->findChildren<QComboBox *>()) {
            if (picker->accessibleName() == name)
                return picker;
        }
        ADD_FAILURE() << "no picker " << name.toStdString();
        return nullptr;
    }

    // Matches on "Download " with its trailing blank because the model's name follows it and
    // changes with the choice. A hidden button is returned too, so its being there does not mean
    // that it is offered; showsDownload() asks that.
    QPushButton *downloadButton() const
    {
        for (QPushButton *button : pane->findChildren<QPushButton *>()) {
            if (button->text().startsWith(QStringLiteral("Download ")))
                return button;
        }
        return nullptr;
    }

    bool showsDownload() const { return downloadButton() && isShown(downloadButton()); }
    bool showsProgress() const { return isShown(pane->findChild<QProgressBar *>()); }

    // Looks for the whole text, not a part of it, in both kinds of label the pane uses, and passes
    // over labels that hold the text but are hidden. For an ElidedLabel it compares the full text,
    // which may be more than what is painted.
    bool showsText(const QString &text) const
    {
        for (const QLabel *label : pane->findChildren<QLabel *>()) {
            if (label->text() == text && isShown(label))
                return true;
        }
        for (const ElidedLabel *label : pane->findChildren<ElidedLabel *>()) {
            if (label->text() == text && isShown(label))
                return true;
        }
        return false;
    }

    // Lets the pane catch up with the view model's changes.
    static void settlePane() { QCoreApplication::processEvents(); }

    // Below the resource folder, where the application looks for it first.
    const QString bundledTool = QStringLiteral("Whisper/bin/whisper-cli");
    // Members are destroyed in reverse order, so the server goes before the fixture.
    WorkspaceFixture fixture;
    LocalHttpServer server;
    std::unique_ptr<WorkspaceControllersOnDemand> controllers;
    TranscriptionController *transcription = nullptr;
    std::unique_ptr<LanguageAndModelSettingsPane> pane;
    QComboBox *languagePicker = nullptr;
    QComboBox *modelPicker = nullptr;
};

// Nothing is chosen here: what is checked is the state the constructor leaves, with the model file
// already in place, so neither a download nor progress may show.
TEST_F(LanguageAndModelSettingsPaneTest, ShowsTheChoicesTheirNotesAndAnInstalledModel)
{
    EXPECT_EQ(choiceTitles(languagePicker),
              (QStringList{QStringLiteral("Auto-detect"), QStringLiteral("English"), QStringLiteral("Chinese")}));
    EXPECT_EQ(choiceTitles(modelPicker), (QStringList{fastEnglish, multilingual}));
    EXPECT_EQ(languagePicker->currentText(), QStringLiteral("English"));
    EXPECT_EQ(modelPicker->currentText(), fastEnglish);
    EXPECT_TRUE(isChoiceEnabled(modelPicker, fastEnglish));
    EXPECT_TRUE(showsText(QStringLiteral("Auto-detect and Chinese transcribe speech as spoken and require the "
                                         "multilingual model. Translation is not enabled.")));
    EXPECT_TRUE(showsText(QStringLiteral("Audio, models, and transcripts remain on this computer.")));
    EXPECT_TRUE(showsText(QStringLiteral("Local model installed")));
    EXPECT_FALSE(showsDownload());
    EXPECT_FALSE(showsProgress());
}

TEST_F(LanguageAndModelSettingsPaneTest, ALanguageThatNeedsTheMultilingualModelOffersItsDownloadAndStartsNone)
{
    ASSERT_TRUE(choose(languagePicker, QStringLiteral("Auto-detect")));
    // The one choice has two effects: the controller takes the language, and the model follows to
    // Multilingual because Fast English cannot serve it. As only Fast English is installed, the
    // state turns to missing.
    EXPECT_EQ(transcription->selectedTranscriptionLanguage(), TranscriptionLanguage::autoDetect);
    EXPECT_EQ(modelPicker->currentText(), multilingual);
    EXPECT_FALSE(isChoiceEnabled(modelPicker, fastEnglish));
    EXPECT_TRUE(isChoiceEnabled(modelPicker, multilingual));
    EXPECT_TRUE(showsText(QStringLiteral("Model required before first transcription")));
    ASSERT_TRUE(showsDownload());
    EXPECT_EQ(downloadButton()->text(), QStringLiteral("Download Multilingual"));
    EXPECT_EQ(transcription->modelInstallState(), LocalModelInstallState::missing())
        << "choosing downloads nothing";
    EXPECT_EQ(controllers->statusAlerts().statusText(), QStringLiteral("Multilingual is required for Auto-detect"));

    // English lets the English model be chosen again, but leaves the model as it is.
    ASSERT_TRUE(choose(languagePicker, QStringLiteral("English")));
    EXPECT_TRUE(isChoiceEnabled(modelPicker, fastEnglish));
    EXPECT_EQ(modelPicker->currentText(), multilingual);

    // Choosing the installed model takes the download away; the button names the model chosen.
    ASSERT_TRUE(choose(modelPicker, fastEnglish));
    EXPECT_EQ(transcription->selectedWhisperModel(), WhisperModel::fastEnglish);
    EXPECT_TRUE(showsText(QStringLiteral("Local model installed")));
    EXPECT_FALSE(showsDownload());
    EXPECT_EQ(controllers->statusAlerts().statusText(), QStringLiteral("Using Fast English"));
}

TEST_F(LanguageAndModelSettingsPaneTest, AChoiceTheViewModelRefusesOrAChangeMadeElsewhereShowsTheStoredValue)
{
    ASSERT_TRUE(choose(languagePicker, QStringLiteral("Chinese")));
    // Fast English cannot go with Chinese, so the choice is forced on the picker. The picker must
    // then go back to Multilingual, rather than keep showing a model the controller did not take.
    forceChoice(modelPicker, fastEnglish);
    EXPECT_EQ(modelPicker->currentText(), multilingual);
    EXPECT_EQ(controllers->statusAlerts().statusText(), QStringLiteral("Auto-detect and Chinese require Multilingual"));

    // The main window's menu works on the same view model.
    transcription->selectTranscriptionLanguage(TranscriptionLanguage::english, false);
    // The language has to change first: while Chinese is selected, Fast English would be refused.
    // Both calls bypass the pane, so its pickers are read only after events have run.
    transcription->selectWhisperModel(WhisperModel::fastEnglish, false);
    settlePane();
    EXPECT_EQ(languagePicker->currentText(), QStringLiteral("English"));
    EXPECT_EQ(modelPicker->currentText(), fastEnglish);
    EXPECT_TRUE(showsText(QStringLiteral("Local model installed")));
}

TEST_F(LanguageAndModelSettingsPaneTest, ADownloadShowsItsProgressAndOffersTheButtonAgainWhenItFailsOrIsCancelled)
{
    ASSERT_TRUE(choose(languagePicker, QStringLiteral("Chinese")));
    // The response announces 200,000,000 bytes, sends a small body and then stalls. The download
    // therefore cannot finish by itself, and the installing state can be checked without racing
    // against its end.
    server.respond(multilingualTarget,
                   HttpResponse::ok(WhisperSetup::modelBytes()).announcing(200'000'000).stalling());
    downloadButton()->click();
    settlePane();
    EXPECT_EQ(transcription->modelInstallState(), LocalModelInstallState::installing());
    EXPECT_TRUE(showsProgress());
    EXPECT_TRUE(showsText(QStringLiteral("Downloading local model")));
    EXPECT_FALSE(showsDownload());
    // Both pickers stay usable during a download, because choosing something else is how the next
    // step cancels it.
    EXPECT_TRUE(languagePicker->isEnabled());
    EXPECT_TRUE(modelPicker->isEnabled());

    // Another language cancels the download.
    ASSERT_TRUE(choose(languagePicker, QStringLiteral("Auto-detect")));
    // Auto-detect needs the same Multilingual model as Chinese, so the model is still missing and
    // its download is offered again at once, with no failure shown.
    EXPECT_EQ(transcription->modelInstallState(), LocalModelInstallState::missing());
    EXPECT_FALSE(showsProgress());
    EXPECT_TRUE(showsDownload());

    // Replaces the stalled response for the same target, so the second click gets an answer that
    // ends in failure. Waiting on the state, not for a fixed time, lets the test go on as soon as
    // it has failed.
    server.respond(multilingualTarget, HttpResponse::withStatus(404, "Not Found"));
    downloadButton()->click();
    ASSERT_TRUE(waitUntil(
        [&] { return transcription->modelInstallState().state == LocalModelInstallState::Case::failed; },
        60000));
    settlePane();
    EXPECT_TRUE(showsText(QStringLiteral("Model install failed: The transcription model download could not be "
                                         "completed.")));
    EXPECT_FALSE(showsProgress());
    ASSERT_TRUE(showsDownload());
    EXPECT_EQ(downloadButton()->text(), QStringLiteral("Download Multilingual"));
}

// The address of a server that is gone: nothing answers there.
QUrl closedHub()
{
    // The address is taken while the server still runs; the server is destroyed as the function
    // returns, which leaves a well-formed address with no listener.
    LocalHttpServer gone;
    return gone.url();
}

// TEST_F builds its fixture with no arguments, so another hub needs a class of its own. The base
// still has its server, but the downloads are not sent there.
class UnreachableHubSettingsPaneTest : public LanguageAndModelSettingsPaneTest {
protected:
    UnreachableHubSettingsPaneTest()
        : LanguageAndModelSettingsPaneTest(closedHub())
    {
    }
};

// Without the hub the failure names the file's address and where to put it: a line far wider than the Settings
// window of a small screen. It wraps there, and the pane keeps to the window's width.
TEST_F(UnreachableHubSettingsPaneTest, ALongFailureWrapsWithinTheWindowOfASmallScreen)
{
    ASSERT_TRUE(choose(languagePicker, QStringLiteral("Chinese")));
    downloadButton()->click();
    ASSERT_TRUE(waitUntil(
        [&] { return transcription->modelInstallState().state == LocalModelInstallState::Case::failed; },
        60000));
    settlePane();
    // The expected text is taken from the controller because it holds an address that differs from
    // run to run. The check for "could not be reached" makes sure that it is this failure and not
    // another, shorter one.
    const QString failure = transcription->modelInstallState().label();
    ASSERT_TRUE(failure.contains(QStringLiteral("could not be reached"))) << failure.toStdString();
    EXPECT_TRUE(showsText(failure));

    // As the Settings window holds it on an 800x600 screen.
    QScrollArea window;
    // Lets the pane follow the viewport's width. If its contents needed more than that, the pane
    // would stay wider than the viewport and the edges measured below would lie outside it.
    window.setWidgetResizable(true);
    window.setWidget(pane.get());
    window.resize(640, 340);
    window.show();
    settlePane();
    // The viewport is measured instead of the window, since a vertical scroll bar takes its share
    // of the 640.
    const int width = window.viewport()->width();
    for (QWidget *part : pane->findChildren<QWidget *>()) {
        if (!part->isVisibleTo(&window) || !(qobject_cast<QLabel *>(part) || qobject_cast<ElidedLabel *>(part)
                                             || qobject_cast<QPushButton *>(part)))
            continue;
        // Maps the right edge of each shown label and button into the viewport: one 300 wide that
        // starts at 20 ends at 320, which must not exceed the width.
        EXPECT_LE(part->mapTo(window.viewport(), QPoint(part->width(), 0)).x(), width)
            << part->metaObject()->className() << " " << part->accessibleName().toStdString();
    }
    // Fitting the width is not enough, as a label could fit by cutting its text. What is shown
    // must equal the full text.
    for (const ElidedLabel *label : pane->findChildren<ElidedLabel *>())
        EXPECT_EQ(label->shownText(), label->text());
    ASSERT_TRUE(showsDownload());
    EXPECT_EQ(downloadButton()->text(), QStringLiteral("Download Multilingual"));
    // A scroll area deletes the widget it holds. Taking the pane out leaves it to its unique_ptr,
    // which would otherwise delete it a second time.
    window.takeWidget();
}

} // namespace

TEST_F(LanguageAndModelSettingsPaneTest, EachShowingLooksForTheToolAgainAndSaysWhatItFound)
{
    QLabel *tool = nullptr;
    // The label is found by its accessible name because its text is what changes between the two
    // showings.
    for (QLabel *label : pane->findChildren<QLabel *>()) {
        if (label->accessibleName() == QStringLiteral("Transcription tool"))
            tool = label;
    }
    ASSERT_TRUE(tool);
    const QString guidance = QStringLiteral("The section “The whisper tool” of Quorvane's README says how to set it up.");
    const QDir resources(fixture.whisper.resourceFolder);
    const QString bundled = resources.filePath(bundledTool);

    pane->show();
    // The stand-in has no version to tell.
    EXPECT_TRUE(waitUntil([&] {
        return tool->text() == QStringLiteral("Transcription tool: %1 (its version unknown).").arg(bundled);
    })) << tool->text().toStdString();

    // Showing a widget that is already visible does nothing, so the pane is hidden first. The
    // second look then finds the tool gone.
    ASSERT_TRUE(QFile::remove(bundled));
    pane->hide();
    pane->show();
    EXPECT_TRUE(waitUntil([&] {
        // Passing the three paths to one arg call fills them in together, so a path that itself
        // holds "%1" is not taken for a placeholder.
        return tool->text()
            == QStringLiteral("Transcription tool not found. whisper-cli was looked for at: %1, %2, %3. ")
                   .arg(bundled, resources.filePath(QStringLiteral("Whisper/whisper-cli")),
                        resources.filePath(QStringLiteral("Whisper/main")))
            + guidance;
    })) << tool->text().toStdString();
}
