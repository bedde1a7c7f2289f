/*
 * Drives the update check from its action to the dialog that reports the outcome, with a local
 * HTTP server standing in for the real feed. The tests script the answer for the feed's path,
 * start the updater, trigger the action and read the texts of the dialog. The updater has to be
 * started first, because the action stays disabled until then. Dialogs are children of the
 * fixture's window, which is where a leftover one is looked for.
 */
#include "LocalHttpServer.h"
#include "QStringPrinting.h"
#include "app/UpdateCheckCommand.h"

#include <QLabel>
#include <QMainWindow>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class UpdateCheckCommandTest : public ::testing::Test {
protected:
    // Chooses the item and waits for the outcome's dialog; the item is disabled while the check runs.
    QMessageBox *checkThroughTheItem()
    {
        // Callers must have started the updater and set the server's answer, and no other check
        // may be running.
        EXPECT_TRUE(command.action()->isEnabled());
        command.action()->trigger();
        EXPECT_FALSE(command.action()->isEnabled());
        // The item comes back as the check ends, and the outcome is shown right then.
        EXPECT_TRUE(QTest::qWaitFor([&] { return command.action()->isEnabled(); }, 10000));
        return command.outcomeDialog();
    }

    static QString mainText(QMessageBox *dialog)
    {
        return dialog->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"))->text();
    }

    // Members are built in this order: the updater takes its address from the server, and the
    // command needs both updater and window. Destruction runs in reverse, so the command goes
    // first.
    LocalHttpServer server;
    QMainWindow window;
    UpdateController updater{QVersionNumber::fromString(QStringLiteral(QUORVANE_VERSION)), server.url("/latest.json")};
    UpdateCheckCommand command{updater, &window};
};

TEST_F(UpdateCheckCommandTest, TheItemFollowsWhetherACheckMayStartFromTheMomentItIsMade)
{
    EXPECT_EQ(command.action()->text(), QStringLiteral("Check for Updates…"));
    EXPECT_FALSE(command.action()->isEnabled());
    updater.start();
    EXPECT_TRUE(command.action()->isEnabled());

    // The stalled answer keeps the check running, so the second command below is made while no
    // check may start. It has to read that state itself, as no change follows to tell it.
    server.respond("/latest.json", HttpResponse::ok(R"({"version": "0.0.1", "url": "https://example.org"})").stalling());
    updater.checkForUpdates();
    UpdateCheckCommand madeDuringACheck(updater, &window);
    EXPECT_FALSE(madeDuringACheck.action()->isEnabled());
}

TEST_F(UpdateCheckCommandTest, ANewerVersionIsShownWithALinkToItsPage)
{
    updater.start();
    server.respond("/latest.json",
                   HttpResponse::ok(R"({"version": "99.1", "url": "https://example.org/get?v=99.1&os=linux"})"));
    QMessageBox *dialog = checkThroughTheItem();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->parentWidget(), &window);
    // The dialog text is rich text, so the & between the address's parameters must appear as &amp;
    // inside the link.
    EXPECT_EQ(mainText(dialog),
              QStringLiteral("Quorvane 99.1 is available. You have version " QUORVANE_VERSION ".<br>"
                             "<a href=\"https://example.org/get?v=99.1&amp;os=linux\">Open its download page</a>"));
    // With this set the label opens a clicked link itself, without any handler.
    EXPECT_TRUE(dialog->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"))->openExternalLinks());
}

TEST_F(UpdateCheckCommandTest, TheSameVersionIsUpToDateAndAServerErrorIsAFailure)
{
    updater.start();
    server.respond("/latest.json",
                   HttpResponse::ok(R"({"version": ")" QUORVANE_VERSION R"(", "url": "https://example.org"})"));
    QMessageBox *upToDate = checkThroughTheItem();
    ASSERT_NE(upToDate, nullptr);
    EXPECT_EQ(mainText(upToDate), QStringLiteral("Quorvane is up to date."));
    EXPECT_EQ(upToDate->informativeText(), QStringLiteral("Version " QUORVANE_VERSION " is the newest version."));

    server.respond("/latest.json", HttpResponse::withStatus(500));
    QMessageBox *failed = checkThroughTheItem();
    ASSERT_NE(failed, nullptr);
    // The earlier answer gives way to the later one.
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.findChildren<QMessageBox *>().size() == 1; }, 5000));
    EXPECT_EQ(mainText(failed), QStringLiteral("Quorvane could not check for updates."));
    EXPECT_EQ(failed->informativeText(), QStringLiteral("The update server answered with status 500."));
}

TEST_F(UpdateCheckCommandTest, AFeedWithoutEndEndsAsAFailureAndTheItemComesBack)
{
    updater.start();
    // A lone brace followed by endless data never becomes a complete feed, so the check itself has
    // to give up within the helper's 10 seconds.
    server.respond("/latest.json", HttpResponse::ok("{").continuingFor(std::nullopt));
    QMessageBox *failed = checkThroughTheItem();
    ASSERT_NE(failed, nullptr);
    EXPECT_EQ(mainText(failed), QStringLiteral("Quorvane could not check for updates."));
    EXPECT_EQ(failed->informativeText(), QStringLiteral("The update information could not be read."));
}

} // namespace
