#include "app/ApplicationMenus.h"
#include "app/EndingTrace.h"
#include "app/QuorvaneApp.h"
#include "app/SingleInstance.h"
#include "app/TerminationSignals.h"
#include "platform/HeapRetention.h"

#include <QApplication>

#include <cstdio>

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
        std::fputs("Quorvane is already running but does not answer.\n", stderr);
        return EXIT_FAILURE;
    }

    EndingTrace ending;
    TerminationSignals terminationSignals;
    QObject::connect(&terminationSignals, &TerminationSignals::received, &ending, &EndingTrace::quitOnSignal);

    QuorvaneApp app;
    QObject::connect(&app.menus(), &ApplicationMenus::quitRequested, &ending, &EndingTrace::quitAsAsked);
    QObject::connect(&instance, &SingleInstance::activationRequested, &app, &QuorvaneApp::showMainWindow);
    app.showMainWindow();
    return QApplication::exec();
}
