#pragma once

#include "models/Error.h"

#include <QFuture>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>

class StatusReporting;
class WorkspacePlatformPort;

// Writes that failed, kept until they succeed: what the user typed or changed in a transcript, changes of the settings
// file, of the People catalog and of the automatic transcription queue. Each is written again as soon as writing may
// work: with the next write of the same file, every few seconds while any is kept, and before the window leaves what it
// belongs to. Leaving while one still cannot be written asks the user to try again, to discard it, or to stay; nothing
// is dropped without that answer.
class UnsavedWrites : public QObject {
    Q_OBJECT

public:
    enum class Kind { transcript, settings, people, queue };
    // What the window is leaving: the shown transcript (for another one, or a list), which needs the transcripts'
    // writes; or the application, which needs every write.
    enum class Leaving { transcript, application };
    // Writes the file again and takes the outcome in (`written`, or `keep` again) before it ends.
    using Rewrite = std::function<QCoro::Task<>()>;

    UnsavedWrites(StatusReporting &statusAlerts, std::shared_ptr<WorkspacePlatformPort> platformPort,
                  std::chrono::milliseconds retryInterval, QObject *parent = nullptr);

    // Whether a write runs or waits that may yet fail, and what ends once every write asked for so far is over and
    // its outcome taken in: leaving waits for it. Until set, nothing runs that leaving must wait for.
    void setWritesInFlight(std::function<bool()> isWriting, std::function<QFuture<void>()> whenWritten)
    {
        m_isWriting = std::move(isWriting);
        m_whenWritten = std::move(whenWritten);
    }

    // A write of `file` failed: it is kept, with the latest error, until a write of it succeeds or the user discards
    // it. `what` names it for the user ("Your edits of “Standup”"); `discard` lets go of what was kept for it. True
    // when it was not kept yet: the user is told of a kept write once, not again at each retry that fails.
    bool keep(const QString &file, Kind kind, const QString &what, const Error &error, Rewrite rewrite,
              std::function<void()> discard = {});
    // A write of `file` succeeded: the file holds everything asked of it so far.
    void written(const QString &file);
    bool holds(Kind kind) const;
    bool isEmpty() const { return m_kept.isEmpty(); }
    // Whether leaving the application must first wait or ask: a write is kept, or may still fail.
    bool mustSettleBeforeQuitting() const;

    // The settings file at `path` was changed on this thread: writes it on a worker and takes the outcome in.
    QCoro::Task<> storeSettingsFile(QString path);
    // The outcome of a write of the settings file at `path` made elsewhere (a store writes on its own thread). A
    // failure the user was not yet told about is shown, naming the file.
    void takeSettingsWrite(const QString &path, const VoidResult &written);

    // Writes every kept write that leaving needs again, waiting first for those still running; then asks the user
    // about any that still fails, as often as they choose to try again. `then` hears whether leaving may go on:
    // everything was written or the user discarded what was not; false when the user stays. Leaving asked for
    // while an earlier one is being settled stays.
    void settleBeforeLeaving(Leaving leaving, std::function<void(bool mayLeave)> then);
    bool isSettling() const { return m_isSettling; }

    // Tells the user that the change is kept and written as soon as it can be.
    static const QString keptNotice;
    // `failure`, followed by that notice, for the alert.
    static QString keptMessage(const QString &failure) { return failure + QStringLiteral("\n\n") + keptNotice; }
    static const QString settingsNotSavedStatus;

signals:
    // A write came to be kept, or a kept one went.
    void keptChanged();

private:
    struct Kept {
        QString file;
        Kind kind;
        QString what;
        Error error;
        Rewrite rewrite;
        std::function<void()> discard;
    };

    QList<Kept> keptFor(Leaving leaving) const;
    QCoro::Task<bool> settle(Leaving leaving);
    // Writes the kept writes again, one after another; skipped while an earlier round runs.
    QCoro::Task<> rewrite(QList<Kept> kept);
    void rewriteAll();
    void discard(const QList<Kept> &kept);

    StatusReporting &m_statusAlerts;
    std::shared_ptr<WorkspacePlatformPort> m_platformPort;
    std::function<bool()> m_isWriting;
    std::function<QFuture<void>()> m_whenWritten;
    QList<Kept> m_kept;
    QTimer m_retryTimer;
    bool m_isRewriting = false;
    bool m_isSettling = false;
};
