#pragma once

#include <QObject>
#include <QSocketNotifier>

#include <array>
#include <memory>

#include <csignal>

// Turns the signals a desktop session or a terminal ends a program with (SIGTERM, SIGINT, SIGHUP) into a Qt
// signal on the main thread, so the application quits as it does from its menu: its work is cancelled and
// the tools it runs end with it, where dying at once would leave them running. One object at a time.
//
// Each signal is described with the process that sent it, where the system tells: an ending nobody at the
// keyboard asked for can then be traced to a logout, a window manager or a script.
class TerminationSignals final : public QObject {
    Q_OBJECT

public:
    explicit TerminationSignals(QObject *parent = nullptr);
    // Puts back the handlers there were before.
    ~TerminationSignals() override;

    TerminationSignals(const TerminationSignals &) = delete;
    TerminationSignals &operator=(const TerminationSignals &) = delete;

    static constexpr std::array handledSignals{SIGTERM, SIGINT, SIGHUP};

signals:
    // `signal` reads "SIGTERM from process 4242 (timeout)", or only the signal's name when the system itself sent
    // it (a terminal that hung up).
    void received(const QString &signal);

private:
    void drain();

    // A handler may only write to a file; the main thread reads the other end.
    std::array<int, 2> m_pipe{-1, -1};
    std::unique_ptr<QSocketNotifier> m_notifier;
    std::array<struct sigaction, handledSignals.size()> m_previousHandlers{};
};
