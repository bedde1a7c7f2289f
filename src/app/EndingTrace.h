#pragma once

#include <QObject>
#include <QString>

// Leaves a line on the error output (which a desktop session keeps in its log) for every ending of the
// application that its Quit command did not ask for: a termination signal, with the process that sent it; its
// last window closed; and a quit that nothing here asked for. Whoever finds the application gone can then tell a
// logout, a window manager or a script that ended it from a crash, and none of them passes silently.
class EndingTrace final : public QObject {
    Q_OBJECT

public:
    explicit EndingTrace(QObject *parent = nullptr);

    // The user's Quit command: ends the application without a line.
    void quitAsAsked();
    // Says which termination signal came (as `TerminationSignals` describes it), then ends the application.
    void quitOnSignal(const QString &signal);

private:
    void note(const QString &why);

    bool m_isExplained = false;
};
