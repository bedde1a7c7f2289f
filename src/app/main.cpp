#include "app/ApplicationMenus.h"
#include "app/EndingTrace.h"
#include "app/ExitDeadline.h"
#include "app/QuorvaneApp.h"
#include "app/SingleInstance.h"
#include "app/TerminationSignals.h"
#include "platform/HeapRetention.h"

#include <QApplication>
#include <QMessageBox>

#include <cstdio>

namespace {

// A launch from the desktop's menu has nowhere to print to: without a word the user would only see no window come.
void reportUnansweringInstance(const SingleInstance &instance)
{
    const QString message = QStringLiteral("Quorvane is already running but does not answer.");
    const std::optional<qint64> running = instance.runningProcessID();
    const QString advice =
        QStringLiteral("Another Quorvane%1 holds your archive but did not come to the front. End it, then start "
                       "Quorvane again.")
            .arg(running ? QStringLiteral(" (process %1)").arg(*running) : QString());
    std::fprintf(stderr, "%s %s\n", qPrintable(message), qPrintable(advice));
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Quorvane"), message, QMessageBox::Ok);
    box.setInformativeText(advice);
    box.exec();
}

} // namespace

int main(int argc, char *argv[])
{
    retainLargeHeapBlocks();
    QApplication application(argc, argv);
    QuorvaneApp::describeApplication();

    // A second launch only brings the running one to the front, before it builds anything of its own.
    SingleInstance instance;
    if (!instance.claim()) {
        if (instance.activateRunningInstance())
            return EXIT_SUCCESS;
        reportUnansweringInstance(instance);
        return EXIT_FAILURE;
    }

    EndingTrace ending;
    TerminationSignals terminationSignals;
    QObject::connect(&terminationSignals, &TerminationSignals::received, &ending, &EndingTrace::quitOnSignal);

    QuorvaneApp app;
    QObject::connect(&app.menus(), &ApplicationMenus::quitRequested, &ending, &EndingTrace::quitAsAsked);
    QObject::connect(&instance, &SingleInstance::activationRequested, &app, &QuorvaneApp::showMainWindow);
    app.showMainWindow();
    const int status = QApplication::exec();
    // Longer than a stopped whisper tool takes to end, killed if need be.
    endProcessWithin(std::chrono::seconds(10), status);
    return status;
}
