// Names that come from outside (folder and file names, speaker and person names, error texts) are shown as
// written on every screen, however much they look like markup or hold an "&".

#include "EventLoopWaiting.h"
#include "MeetingFolders.h"
#include "QStringPrinting.h"
#include "RecordingImporting.h"
#include "WidgetDriving.h"
#include "WorkspaceTest.h"
#include "services/PersonStore.h"
#include "services/RecordingFolderParser.h"
#include "services/RecordingSourceStore.h"
#include "services/TranscriptFileStore.h"
#include "views/frame/DetailArea.h"
#include "views/frame/MainWindow.h"
#include "views/frame/TranscriptWorkspace.h"
#include "views/transcript/TranscriptWorkspaceHeader.h"
#include "views/widgets/ElidedLabel.h"
#include "workspace/ArchiveSearchController.h"
#include "workspace/ExistingTranscriptIntakeController.h"
#include "workspace/PeopleController.h"
#include "workspace/RecordingOpeningController.h"
#include "workspace/RecordingsController.h"
#include "workspace/ShownTranscriptController.h"
#include "workspace/StatusAlertsController.h"
#include "workspace/TranscriptSessionController.h"
#include "workspace/WorkspaceNavigationController.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTextDocumentFragment>
#include <QToolButton>

namespace {

// Each token is a piece of an outside name that markup or a shortcut letter would change.
const QStringList tokens{QStringLiteral("<b>Ada"), QStringLiteral("&amp; Bo"), QStringLiteral("<i>Cy"),
                         QStringLiteral("&amp; Di"), QStringLiteral("<u>Ed"), QStringLiteral("&amp; Flo"),
                         QStringLiteral("<s>Gus"), QStringLiteral("&amp; Hal"), QStringLiteral("<em>Ivy"),
                         QStringLiteral("&amp; Jo")};

// Gives what a label or tooltip would paint for a text. Under Qt::AutoText Qt guesses from the
// content, so "Plan <b>Ada &amp; Bo" is taken as markup and comes out as "Plan Ada & Bo", which
// holds neither token. That loss is what the checks look for.
QString asRendered(const QString &text, Qt::TextFormat format)
{
    const bool rich = format == Qt::RichText || (format == Qt::AutoText && Qt::mightBeRichText(text));
    return rich ? QTextDocumentFragment::fromHtml(text).toPlainText() : text;
}

// A button or menu entry draws "&&" as "&" and takes a lone "&" as the mark of its shortcut letter.
QString withoutMnemonics(const QString &text)
{
    QString shown;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Skips the "&" and lets the next line append whatever follows it, so "&&" leaves one "&"
        // and "&amp; Bo" becomes "amp; Bo". An "&" that ends the text has nothing after it and is
        // kept.
        if (text.at(i) == QLatin1Char('&') && i + 1 < text.size())
            ++i;
        shown.append(text.at(i));
    }
    return shown;
}

// One text found on screen: the string the widget was given, the string a person would read, and
// the widget it came from, which is used only in failure messages.
struct ShownText {
    QString source;
    QString shown;
    QString where;
};

// Reads the first column of the top-level rows; a view without a model adds nothing. The text
// counts as painted literally, so source and shown are the same string.
void addItemTexts(const QAbstractItemView *view, QList<ShownText> &texts)
{
    const QAbstractItemModel *model = view->model();
    for (int row = 0; model && row < model->rowCount(); ++row) {
        const QString text = model->index(row, 0).data().toString();
        texts.append({text, text, QStringLiteral("a row of ") + view->metaObject()->className()});
    }
}

// Every text the open windows show, with what it was made from.
QList<ShownText> shownTexts()
{
    QList<ShownText> texts;
    // Dialogs are top-level widgets too, so a message box over the main window is covered. One
    // that is also a child of the main window is listed twice, which only repeats the same checks.
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (!window->isVisible())
            continue;
        QList<QWidget *> widgets = window->findChildren<QWidget *>();
        // findChildren returns descendants only, so the window itself is added for its own
        // tooltip.
        widgets.prepend(window);
        for (QWidget *widget : widgets) {
            if (!widget->isVisible())
                continue;
            const QString where = QString::fromLatin1(widget->metaObject()->className()) + QLatin1Char(' ')
                                  + widget->objectName();
            // A tooltip has no text format of its own, so Qt's guess decides whether it is read as
            // markup.
            if (!widget->toolTip().isEmpty())
                texts.append({widget->toolTip(), asRendered(widget->toolTip(), Qt::AutoText), where + QStringLiteral(" tooltip")});
            if (const auto *label = qobject_cast<QLabel *>(widget))
                texts.append({label->text(), asRendered(label->text(), label->textFormat()), where});
            else if (const auto *elided = qobject_cast<ElidedLabel *>(widget))
                texts.append({elided->text(), elided->text(), where});
            else if (const auto *button = qobject_cast<QAbstractButton *>(widget))
                texts.append({button->text(), withoutMnemonics(button->text()), where});
            else if (const auto *field = qobject_cast<QLineEdit *>(widget))
                texts.append({field->text(), field->text(), where});
            else if (const auto *view = qobject_cast<QAbstractItemView *>(widget))
                addItemTexts(view, texts);
            // Stands outside the chain above because a tool button has already matched there as a
            // button. Its menu is hidden until opened, so the entries are read from the menu's
            // actions instead of from visible widgets.
            if (const auto *button = qobject_cast<QToolButton *>(widget); button && button->menu())
                for (const QAction *action : button->menu()->actions())
                    texts.append({action->text(), withoutMnemonics(action->text()), where + QStringLiteral(" menu")});
        }
    }
    return texts;
}

// Spreads the ten tokens over five kinds of outside name, two to each: two folder names, a caption
// file, a speaker label and a person. A token that never turns up therefore points to the name
// that was not shown.
class OutsideTextTest : public WorkspaceTest {
protected:
    void SetUp() override
    {
        const QDateTime monday(QDate(2026, 3, 2), QTime(9, 0), Qt::UTC);
        // This meeting gets a caption file and no transcript, so that the file can be offered for
        // use as one.
        folders.meeting(QStringLiteral("Meetings/Plan <b>Ada &amp; Bo"), monday,
                        {{QStringLiteral("<i>Cy &amp; Di.vtt"),
                          "WEBVTT\n\n00:00:00.000 --> 00:00:05.000\nGood morning, everyone.\n"}});
        folders.meeting(QStringLiteral("Meetings/Sync <u>Ed &amp; Flo"), monday.addDays(1));
        RecordingSourceStore(fixture.whisper.settings).add(folders.path(QStringLiteral("Meetings")));
        const auto parsed = RecordingFolderParser().recordings(folders.path(QStringLiteral("Meetings")));
        ASSERT_TRUE(parsed && parsed->size() == 2);
        // The later meeting comes first in the parsed list, so Monday's plan is second; the check
        // on its folder name catches a change of that order.
        sync = parsed->at(0);
        plan = parsed->at(1);
        ASSERT_TRUE(plan.folderName.startsWith(QStringLiteral("Plan")));

        // Two speakers are needed: the one with tokens in the label stays unlinked and shows that
        // label, while Kim is linked below to the person whose name holds the last two tokens.
        TranscriptDocument transcript = TranscriptDocument::fresh(
            sync, QStringLiteral("[00:00] <s>Gus &amp; Hal\nGood morning, everyone.\n\n[00:05] Kim\nThe plan is ready."),
            fixture.now);
        const Result<Person> ivy = store.personStore()->create(QStringLiteral("<em>Ivy &amp; Jo"), std::nullopt, fixture.now);
        ASSERT_TRUE(ivy);
        transcript.speakerPersonIDs.insert(QStringLiteral("Kim"), ivy->id);
        ASSERT_TRUE(store.transcripts().persistAssociatedTranscript(transcript, sync));
        // The window holds the catalog it read at start; the person was written after it.
        viewModel->peopleCatalog().refreshPeople();
        viewModel->transcriptSession().finishTypedTextSaving();
    }

    // Looks over what the window shows now: nothing outside may read as markup or lose an "&".
    void look(const QString &screen)
    {
        // Waiting events are handled before the widgets are read, so that updates still in the
        // queue are seen as well.
        window.flush();
        QCoreApplication::processEvents();
        for (const ShownText &text : shownTexts()) {
            for (const QString &token : tokens) {
                // Only tokens present in the source are compared. A source that was escaped for
                // rich text holds "&lt;b&gt;Ada", not the token, and is judged by what it shows.
                if (text.source.contains(token)) {
                    EXPECT_TRUE(text.shown.contains(token))
                        << qPrintable(screen) << ": " << qPrintable(text.where) << " shows \"" << qPrintable(text.shown)
                        << "\" for \"" << qPrintable(text.source) << '"';
                }
                // Counted from the shown text, so an escaped name that renders as "<b>Ada" counts
                // as found.
                if (text.shown.contains(token))
                    found.insert(token);
            }
            // Escaped twice: the entity itself would show.
            EXPECT_FALSE(text.shown.contains(QStringLiteral("&lt;")) || text.shown.contains(QStringLiteral("&amp;amp;")))
                << qPrintable(screen) << ": " << qPrintable(text.where) << " shows \"" << qPrintable(text.shown) << '"';
        }
    }

    MeetingFolders folders;
    MeetingRecording plan;
    MeetingRecording sync;
    // Built with the fixture, before SetUp writes the meetings, and shown only by the test. As a
    // member of the derived class it is destroyed before the view model it refers to.
    MainWindow window{*viewModel};
    // Gathers tokens over every call of look; the test reads it once, at the end.
    QSet<QString> found;
};

// Walks one window through its screens and looks at each. The order matters: the caption file is
// offered on the recording without a transcript, and the inspectors need the one that has it.
TEST_F(OutsideTextTest, EveryScreenShowsOutsideNamesAsWritten)
{
    window.resize(1280, 800);
    window.show();
    ASSERT_TRUE(waitUntil([&] { return viewModel->recordings().recordingChoices().size() == 2; }));
    look(QStringLiteral("the recording list"));

    openRecordingAndWait(*viewModel, plan);
    ASSERT_TRUE(waitUntil([&] { return !viewModel->existingTranscriptIntake().candidates().isEmpty(); }));
    look(QStringLiteral("a recording with a caption file"));
    QPushButton *use = buttonTitled<QPushButton>(window.detailArea(), QStringLiteral("Use as Transcript"));
    ASSERT_NE(use, nullptr);
    use->click();
    // The click returns with the dialog still open, so it can be looked up by its object name
    // straight away.
    auto *confirmation = window.findChild<QMessageBox *>(QStringLiteral("promotion-confirmation"));
    ASSERT_NE(confirmation, nullptr);
    look(QStringLiteral("the promotion confirmation"));
    // Turned down, so the dialog is closed before the next recording is opened.
    confirmation->reject();

    openRecordingAndWait(*viewModel, sync);
    ASSERT_TRUE(waitUntil([&] { return viewModel->shownTranscript().transcript().has_value(); }));
    look(QStringLiteral("a transcript"));
    TranscriptWorkspaceHeader *header = window.detailArea()->transcriptWorkspace()->header();
    for (const TranscriptInspector inspector :
         {TranscriptInspector::speakers, TranscriptInspector::review, TranscriptInspector::supportingFiles}) {
        header->toggle(inspector)->click();
        look(QStringLiteral("an inspector"));
    }

    viewModel->navigation().showArchiveSearch();
    // The word stands in the stored transcript's first turn, "Good morning, everyone.", so a
    // result is certain to be due; it arrives later, hence the wait.
    viewModel->archiveSearch().updateArchiveSearchQuery(QStringLiteral("morning"));
    ASSERT_TRUE(waitUntil([&] { return !viewModel->archiveSearch().archiveSearchResults().isEmpty(); }));
    look(QStringLiteral("the archive search"));
    viewModel->navigation().showArchiveHealth();
    look(QStringLiteral("the archive health"));

    viewModel->statusAlerts().setErrorMessage(QStringLiteral("Could not read Plan <b>Ada &amp; Bo"));
    look(QStringLiteral("an alert"));

    // look passes when a name is not shown at all, so this makes sure each token was really seen
    // somewhere.
    for (const QString &token : tokens)
        EXPECT_TRUE(found.contains(token)) << "no screen showed " << qPrintable(token);
}

} // namespace
