/*
 * Checks what DesktopPlatformPort asks of the desktop: revealing and opening files, running the
 * choosers, and asking about unsaved changes. A private session bus and a URL handler take the
 * desktop's place and record the requests, so no file manager or other application is started. The
 * dialogs block their caller, so each test first sets a zero timer; it fires inside the dialog's
 * own event loop, reads the dialog and closes it. What it read is kept in local variables and
 * compared once the call has returned.
 */
#include "PrivateSessionBus.h"
#include "platform/NativePath.h"
#include "views/frame/DesktopPlatformPort.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDBusConnection>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QDesktopServices>
#include <QObject>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

// Stands in for the file manager's D-Bus interface and records what it was asked to show.
class FakeFileManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

public:
    // Gathers the URIs of all calls in the order they arrive.
    QStringList shown;

public slots:
    // The slot's name and its two arguments form the D-Bus method that callers look for, so
    // neither can change. The second argument is not needed here.
    void ShowItems(const QStringList &uris, const QString &) { shown += uris; }
};

// Puts the file manager on the bus under its well-known name; its connection, or none when it could not.
std::optional<QDBusConnection> serve(PrivateSessionBus &bus, FakeFileManager &fileManager)
{
    // The object is registered before the name, so whoever sees the name on the bus also finds the
    // object behind it.
    QDBusConnection connection = bus.connect(QStringLiteral("file-manager"));
    if (!connection.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), &fileManager,
                                   QDBusConnection::ExportAllSlots)
        || !connection.registerService(QStringLiteral("org.freedesktop.FileManager1")))
        return std::nullopt;
    // The caller needs this same connection later, to wait for its deliveries.
    return connection;
}

// Receives what QDesktopServices would hand to the desktop.
class OpenedUrls : public QObject {
    Q_OBJECT

public:
    // The handler holds for the whole process and is called by its name, so open() has to remain a
    // slot that takes a QUrl.
    OpenedUrls() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open"); }
    // Gives the "file" scheme back, so that a later test does not inherit this handler.
    ~OpenedUrls() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    QList<QUrl> urls;

public slots:
    void open(const QUrl &url) { urls.append(url); }
};

// The order matters: the first port has to ask while nobody owns the file manager's name, and only
// then is the fake one put on the bus.
TEST(DesktopPlatformPort, RevealsThroughTheFileManagerAndOpensTheFolderWhereNoneAnswers)
{
    PrivateSessionBus bus;
    ASSERT_TRUE(bus.isRunning());
    OpenedUrls opened;

    // This port finds no file manager on the bus, so it has to fall back to opening the folder.
    DesktopPlatformPort lonely(bus.connect(QStringLiteral("lonely")));
    lonely.revealInFileManager(QStringLiteral("/meetings/Standup/audio.m4a"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !opened.urls.isEmpty(); }, 5000));
    // The folder is opened, not the file: "/meetings/Standup" for "/meetings/Standup/audio.m4a".
    EXPECT_EQ(opened.urls, QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/meetings/Standup"))});

    FakeFileManager fileManager;
    const std::optional<QDBusConnection> managerConnection = serve(bus, fileManager);
    ASSERT_TRUE(managerConnection);
    const QDBusConnection application = bus.connect(QStringLiteral("application"));
    DesktopPlatformPort port(application);
    port.revealInFileManager(QStringLiteral("/meetings/Standup/audio file.m4a"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !fileManager.shown.isEmpty(); }, 5000));
    // The space in the name arrives as a plain space, not as %20.
    EXPECT_EQ(fileManager.shown, QStringList{QStringLiteral("file:///meetings/Standup/audio file.m4a")});
    // Lets messages still under way arrive before counting, so that a late fallback would show up
    // as a second URL. The one expected is the lonely port's.
    ASSERT_TRUE(PrivateSessionBus::waitForDeliveries(*managerConnection, application));
    EXPECT_EQ(opened.urls.size(), 1);
}

TEST(DesktopPlatformPort, TheFileChooserOffersEveryMediaTypeInOneFilter)
{
    DesktopPlatformPort port(QDBusConnection::sessionBus());
    QStringList offered;
    QString selected;
    // Set before chooseFile(), which does not return until the dialog has closed.
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        ASSERT_TRUE(dialog);
        offered = dialog->nameFilters();
        selected = dialog->selectedNameFilter();
        // Rejecting the dialog ends the blocking call, and the port then answers with no file.
        dialog->reject();
    });
    const std::optional<QString> chosen = port.chooseFile({.chooser = {.title = QStringLiteral("Locate Media"), .message = {}, .acceptLabel = {}, .startFolder = {}},
                                                           .nameFilters = {QStringLiteral("*.3g2"), QStringLiteral("*.m4a"),
                                                                           QStringLiteral("*.mp4")}});
    EXPECT_EQ(chosen, std::nullopt);
    // The three patterns share one filter, so the user sees all media at once without switching
    // between types.
    const QString media = QStringLiteral("Audio and video files (*.3g2 *.m4a *.mp4)");
    // value(0) gives an empty string for an empty list, so a dialog without filters fails the
    // comparison instead of stopping the program.
    EXPECT_EQ(offered.value(0), media);
    EXPECT_EQ(selected, media);
}

// The message stands on a line of its own above the folder row, not in the row's label, where it would widen
// the column of labels and cut the path and filter boxes; the chooser opens in the folder asked for.
TEST(DesktopPlatformPort, ChoosersShowTheirMessageAboveTheFolderRowAndStartWhereAsked)
{
    DesktopPlatformPort port(QDBusConnection::sessionBus());
    const QTemporaryDir start;
    const QString message = QStringLiteral("Choose the local media file used for this review source.");
    const WorkspacePlatformPort::Chooser chooser{.title = QStringLiteral("Locate Review Media"), .message = message,
                                                 .acceptLabel = QStringLiteral("Use Media"), .startFolder = start.path()};
    // Both choosers have to meet the same expectations. Their answers are dropped, since only the
    // dialog's look matters here.
    const std::function<void()> choosers[] = {
        [&] { port.chooseFile({.chooser = chooser, .nameFilters = {QStringLiteral("*.m4a")}}); },
        [&] { port.chooseFolder(chooser); },
    };
    for (const std::function<void()> &choose : choosers) {
        // Declared anew for each chooser, so nothing read from the first dialog can satisfy the
        // checks on the second.
        QString lookIn;
        QString shownMessage;
        QString folder;
        bool isAbove = false;
        QTimer::singleShot(0, [&] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            ASSERT_TRUE(dialog);
            lookIn = dialog->labelText(QFileDialog::LookIn);
            folder = dialog->directory().absolutePath();
            const auto *label = dialog->findChild<QLabel *>(QStringLiteral("chooserMessage"));
            // "lookInCombo" is the name Qt's own file dialog gives its folder box, so this depends
            // on Qt's widget dialog being the one shown.
            const auto *folderRow = dialog->findChild<QWidget *>(QStringLiteral("lookInCombo"));
            // If either widget is missing, the message stays empty and isAbove stays false, and
            // the expectations below fail.
            if (label && folderRow) {
                shownMessage = label->text();
                // Each geometry is relative to the widget's parent, so the comparison relies on
                // both having the same one. The strict comparison also rules out an overlap.
                isAbove = label->geometry().bottom() < folderRow->geometry().top();
            }
            dialog->reject();
        });
        choose();
        EXPECT_NE(lookIn, message);
        EXPECT_EQ(shownMessage, message);
        EXPECT_TRUE(isAbove);
        // Both sides are made absolute, so the way the path is written makes no difference.
        EXPECT_EQ(folder, QDir(start.path()).absolutePath());
    }
}

TEST(DesktopPlatformPort, TheSaveChooserStartsWhereAskedWithTheNameAndTheFormatsFiles)
{
    DesktopPlatformPort port(QDBusConnection::sessionBus());
    const QTemporaryDir start;
    QString folder;
    QStringList filters;
    QString name;
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        ASSERT_TRUE(dialog);
        folder = dialog->directory().absolutePath();
        filters = dialog->nameFilters();
        // The proposed name is read from the field the user would edit, which Qt names
        // "fileNameEdit".
        if (const auto *field = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
            name = field->text();
        dialog->reject();
    });
    const std::optional<QString> chosen = port.chooseSaveLocation({.proposedFileName = QStringLiteral("Weekly sync.md"),
                                                                   .nameFilter = QStringLiteral("Markdown (*.md)"),
                                                                   .startFolder = start.path()});
    // A proposed name is not an answer: rejecting the dialog still gives none.
    EXPECT_EQ(chosen, std::nullopt);
    EXPECT_EQ(folder, QDir(start.path()).absolutePath());
    // Only the format's own filter is offered, with no entry for all files beside it.
    EXPECT_EQ(filters, QStringList{QStringLiteral("Markdown (*.md)")});
    EXPECT_EQ(name, QStringLiteral("Weekly sync.md"));
}

TEST(DesktopPlatformPort, OpensAFileWithTheDesktopsDefaultApplication)
{
    OpenedUrls opened;
    DesktopPlatformPort port;
    port.open(QStringLiteral("/exports/Standup.html"));
    // Read straight after open(), with no wait: the handler is called within the call.
    EXPECT_EQ(opened.urls, QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/exports/Standup.html"))});
}

// The desktop gets the name's bytes, percent-encoded, where they are not UTF-8.
TEST(DesktopPlatformPort, OpensAndRevealsAPathNamedInLatin1ByItsBytes)
{
    PrivateSessionBus bus;
    ASSERT_TRUE(bus.isRunning());
    OpenedUrls opened;
    FakeFileManager fileManager;
    ASSERT_TRUE(serve(bus, fileManager));
    DesktopPlatformPort port(bus.connect(QStringLiteral("application")));
    // In Latin-1 the byte E9 is é, but standing alone like this it is not valid UTF-8.
    // pathFromNative() has to carry it through QString so that the same byte comes out again.
    const QString file = pathFromNative("/meetings/R\xe9union/caf\xe9.m4a");

    port.open(file);
    ASSERT_EQ(opened.urls.size(), 1);
    // The single byte becomes %E9. Had the name been turned into UTF-8 on the way, é would read
    // %C3%A9 and the desktop would look for another file.
    EXPECT_EQ(opened.urls.first().toEncoded(), QByteArray("file:///meetings/R%E9union/caf%E9.m4a"));
    port.revealInFileManager(file);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !fileManager.shown.isEmpty(); }, 5000));
    EXPECT_EQ(fileManager.shown, QStringList{QStringLiteral("file:///meetings/R%E9union/caf%E9.m4a")});
}

// The question about changes that could not be written says what failed and answers with the button the user
// took; closing it with Escape stays.
TEST(DesktopPlatformPort, TheUnsavedChangesQuestionAnswersWithTheButtonTaken)
{
    using Answer = WorkspacePlatformPort::UnsavedChangesAnswer;
    const QString message = QStringLiteral("Your edits of “Standup”: “Recording-1.quorvane.json” could not be written");
    // Escape and the "Stay" button have to give the same answer, so dismissing the question never
    // discards an edit.
    const struct {
        // The button clicked; none: Escape pressed.
        std::optional<QString> button;
        Answer expected;
    } cases[] = {
        {QStringLiteral("Try Again"), Answer::tryAgain},
        {QStringLiteral("Discard Edits"), Answer::discard},
        {QStringLiteral("Stay"), Answer::stay},
        {std::nullopt, Answer::stay},
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.button.value_or(QStringLiteral("Escape")).toStdString());
        DesktopPlatformPort port;
        QStringList buttons;
        QString shownMessage;
        QTimer::singleShot(0, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            ASSERT_TRUE(box);
            shownMessage = box->informativeText();
            // The loop goes on after the click, so every label is gathered whichever button is
            // taken.
            for (QAbstractButton *button : box->buttons()) {
                buttons.append(button->text());
                // An empty optional equals no string, so in the Escape case no button is clicked
                // and the key press below closes the box.
                if (button->text() == test.button)
                    button->click();
            }
            if (!test.button)
                QTest::keyClick(box, Qt::Key_Escape);
        });
        const Answer answer = port.askAboutUnsavedChanges({
            .title = QStringLiteral("Your edits could not be saved"),
            .message = message,
            .discardLabel = QStringLiteral("Discard Edits"),
        });
        EXPECT_EQ(answer, test.expected);
        // The order of a message box's buttons depends on the platform's style, so they are sorted
        // before comparing.
        buttons.sort();
        EXPECT_EQ(buttons, (QStringList{QStringLiteral("Discard Edits"), QStringLiteral("Stay"), QStringLiteral("Try Again")}));
        EXPECT_EQ(shownMessage, message);
    }
}

} // namespace

#include "DesktopPlatformPortTest.moc"
