#include "app/EndingTrace.h"

#include <QGuiApplication>

EndingTrace::EndingTrace(QObject *parent)
    : QObject(parent)
{
    connect(qGuiApp, &QGuiApplication::lastWindowClosed, this,
            [this] { note(QStringLiteral("Quorvane is quitting: its last window was closed.")); });
    connect(qGuiApp, &QCoreApplication::aboutToQuit, this, [this] {
        note(QStringLiteral("Quorvane is quitting, though neither its Quit command, a closed window nor a "
                            "termination signal asked it to."));
    });
}

void EndingTrace::quitAsAsked()
{
    // Noted first: quitting closes the windows, and the last one closing must not read as the cause.
    m_isExplained = true;
    QCoreApplication::quit();
}

void EndingTrace::quitOnSignal(const QString &signal)
{
    note(QStringLiteral("Quorvane is quitting: it received %1.").arg(signal));
    QCoreApplication::quit();
}

void EndingTrace::note(const QString &why)
{
    // Once: the first cause is the one that ends the application; what follows is only its consequence.
    if (m_isExplained)
        return;
    m_isExplained = true;
    qWarning("%s", qPrintable(why));
}
