/*
 * Runs the application's event loop once for each way of ending it and compares the lines an
 * EndingTrace logs with the expected ones. A message handler swapped in for the run collects them,
 * so any other message logged meanwhile would show up in the comparison too.
 */
#include "app/EndingTrace.h"

#include <QApplication>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

namespace {

QStringList *capturedLines = nullptr;

void captureLine(QtMsgType, const QMessageLogContext &, const QString &message)
{
    capturedLines->append(message);
}

// What the trace writes while the application's event loop runs until `end` ends it.
QStringList linesOfAnEnding(const std::function<void(EndingTrace &)> &end)
{
    QStringList lines;
    capturedLines = &lines;
    const QtMessageHandler previous = qInstallMessageHandler(captureLine);
    {
        EndingTrace trace;
        // Queued before exec() so that the ending happens inside the running loop; a quit called
        // before the loop starts would not end it.
        QTimer::singleShot(0, qApp, [&] { end(trace); });
        QApplication::exec();
    }
    qInstallMessageHandler(previous);
    capturedLines = nullptr;
    return lines;
}

TEST(EndingTrace, EachEndingTheQuitCommandDidNotAskForLeavesOneLine)
{
    EXPECT_EQ(linesOfAnEnding([](EndingTrace &trace) { trace.quitAsAsked(); }), QStringList());

    // Quitting closes the windows; the signal stays the one cause given.
    QWidget window;
    window.show();
    EXPECT_EQ(linesOfAnEnding([](EndingTrace &trace) { trace.quitOnSignal(QStringLiteral("SIGHUP")); }),
              QStringList{QStringLiteral("Quorvane is quitting: it received SIGHUP.")});

    // The ending before closed the window, so it is shown again to give this one something to
    // close.
    window.show();
    EXPECT_EQ(linesOfAnEnding([&](EndingTrace &) { window.close(); }),
              QStringList{QStringLiteral("Quorvane is quitting: its last window was closed.")});

    EXPECT_EQ(linesOfAnEnding([](EndingTrace &) { QCoreApplication::quit(); }),
              QStringList{QStringLiteral("Quorvane is quitting, though neither its Quit command, a closed window nor "
                                         "a termination signal asked it to.")});
}

} // namespace
