/*
 * Holds at most one entry for each file whose write failed, and works the entries off by running
 * their rewrite functions. A failure enters through keep(), a later success removes it through
 * written(), and the retry timer runs only while the list has entries. Leaving goes through
 * settle(), which waits for running writes, rewrites the entries that matter and asks the user
 * about the rest. The object may be destroyed during a wait, so the coroutines check a QPointer to
 * it before touching members again.
 */
#include "workspace/UnsavedWrites.h"

#include "platform/ApplicationSettingsFile.h"
#include "workspace/BackgroundWork.h"
#include "workspace/StatusReporting.h"
#include "workspace/WorkspacePlatformPort.h"

#include <QPointer>
#include <QStringList>

#include <algorithm>
#include <utility>

const QString UnsavedWrites::keptNotice =
    QStringLiteral("Quorvane keeps the change and saves it as soon as the file can be written.");
const QString UnsavedWrites::settingsNotSavedStatus = QStringLiteral("Settings not saved");

namespace {

// Clears a flag of the writes' owner when the coroutine that set it ends, unless the owner went first.
class FlagHolder {
public:
    FlagHolder(UnsavedWrites *owner, bool &flag)
        : m_owner(owner)
        , m_flag(&flag)
    {
        flag = true;
    }
    ~FlagHolder()
    {
        // The flag is a member of the owner: once the owner is gone, writing to it would touch
        // freed memory.
        if (m_owner)
            *m_flag = false;
    }
    FlagHolder(const FlagHolder &) = delete;
    FlagHolder &operator=(const FlagHolder &) = delete;

private:
    QPointer<UnsavedWrites> m_owner;
    bool *m_flag;
};

} // namespace

UnsavedWrites::UnsavedWrites(StatusReporting &statusAlerts, std::shared_ptr<WorkspacePlatformPort> platformPort,
                             std::chrono::milliseconds retryInterval, QObject *parent)
    : QObject(parent)
    , m_statusAlerts(statusAlerts)
    , m_platformPort(std::move(platformPort))
{
    m_retryTimer.setInterval(retryInterval);
    connect(&m_retryTimer, &QTimer::timeout, this, &UnsavedWrites::rewriteAll);
}

bool UnsavedWrites::keep(const QString &file, Kind kind, const QString &what, const Error &error, Rewrite rewrite,
                         std::function<void()> discard)
{
    Kept kept{.file = file, .kind = kind, .what = what, .error = error, .rewrite = std::move(rewrite),
              .discard = std::move(discard)};
    // The file path is the key. Three failures in a row for one file leave one entry with the
    // third error, and only the first returns true and signals.
    const auto found = std::ranges::find(m_kept, file, &Kept::file);
    if (found != m_kept.end()) {
        *found = std::move(kept);
        return false;
    }
    m_kept.append(std::move(kept));
    // A running timer is left alone: starting it again would put off the retry of files kept
    // earlier.
    if (!m_retryTimer.isActive())
        m_retryTimer.start();
    emit keptChanged();
    return true;
}

void UnsavedWrites::written(const QString &file)
{
    if (m_kept.removeIf([&](const Kept &kept) { return kept.file == file; }) == 0)
        return;
    if (m_kept.isEmpty())
        m_retryTimer.stop();
    emit keptChanged();
}

bool UnsavedWrites::holds(Kind kind) const
{
    return std::ranges::any_of(m_kept, [kind](const Kept &kept) { return kept.kind == kind; });
}

bool UnsavedWrites::mustSettleBeforeQuitting() const
{
    return !m_kept.isEmpty() || (m_isWriting && m_isWriting());
}

// The path comes by value, so the coroutine has its own copy across the wait; a reference could
// dangle by then.
QCoro::Task<> UnsavedWrites::storeSettingsFile(QString path)
{
    const QPointer self(this);
    QFuture<VoidResult> writing =
        runInBackground(BackgroundPriority::userInitiated, [path] { return writeSettingsFile(path); });
    const VoidResult written = co_await takeResult(writing);
    if (self)
        takeSettingsWrite(path, written);
}

void UnsavedWrites::takeSettingsWrite(const QString &path, const VoidResult &written)
{
    // Read before written() removes the entry: the status line reports a save only when a failure
    // came before it.
    const bool wasKept = std::ranges::find(m_kept, path, &Kept::file) != m_kept.end();
    if (written) {
        this->written(path);
        if (wasKept)
            m_statusAlerts.setStatusText(QStringLiteral("Settings saved"));
        return;
    }
    if (keep(path, Kind::settings, QStringLiteral("Changes to the settings"), written.error(),
             [this, path] { return storeSettingsFile(path); })) {
        m_statusAlerts.addErrorMessage(keptMessage(written.error().message));
        m_statusAlerts.setStatusText(settingsNotSavedStatus);
    }
}

QList<UnsavedWrites::Kept> UnsavedWrites::keptFor(Leaving leaving) const
{
    QList<Kept> kept = m_kept;
    // The settings do not belong to the transcript: they are written whichever one is shown.
    if (leaving == Leaving::transcript)
        kept.removeIf([](const Kept &write) { return write.kind != Kind::transcript; });
    return kept;
}

void UnsavedWrites::settleBeforeLeaving(Leaving leaving, std::function<void(bool mayLeave)> then)
{
    if (m_isSettling) {
        then(false);
        return;
    }
    // The lambda captures nothing and takes what it needs as parameters: those live in the
    // coroutine frame, while captures would die with the lambda at the end of this statement. If
    // the owner goes meanwhile, the callback is not called.
    [](QPointer<UnsavedWrites> self, Leaving leaving, std::function<void(bool)> then) -> QCoro::Task<> {
        QCoro::Task<bool> settling = self->settle(leaving);
        const bool mayLeave = co_await settling;
        // settle() has ended by now and its flag is cleared, so the callback may ask for leaving
        // again.
        if (self)
            then(mayLeave);
    }(this, leaving, std::move(then));
}

QCoro::Task<bool> UnsavedWrites::settle(Leaving leaving)
{
    const QPointer self(this);
    const FlagHolder settling(this, m_isSettling);
    // Running writes come first: one that fails adds an entry, which the loop below must see.
    if (m_whenWritten) {
        const QFuture<void> running = m_whenWritten();
        co_await running;
        if (!self)
            co_return false;
    }
    for (;;) {
        if (keptFor(leaving).isEmpty())
            co_return true;
        QCoro::Task<> rewriting = rewrite(keptFor(leaving));
        co_await rewriting;
        if (!self)
            co_return false;
        // Read anew after the round: entries that were written are gone, and those that failed
        // again carry their newest error.
        const QList<Kept> failing = keptFor(leaving);
        if (failing.isEmpty())
            co_return true;

        QStringList lines;
        for (const Kept &kept : failing)
            lines.append(kept.what + QStringLiteral(": ") + kept.error.message);
        const bool quitting = leaving == Leaving::application;
        lines.append(quitting ? QStringLiteral("Try again once the files can be written, discard the changes and "
                                               "quit, or stay and keep them.")
                              : QStringLiteral("Try again once the file can be written, discard the edits, or stay "
                                               "and keep them."));
        const WorkspacePlatformPort::UnsavedChangesAnswer answer = m_platformPort->askAboutUnsavedChanges({
            .title = quitting ? QStringLiteral("Some changes could not be saved")
                              : QStringLiteral("Your edits could not be saved"),
            .message = lines.join(QStringLiteral("\n\n")),
            .discardLabel = quitting ? QStringLiteral("Discard and Quit") : QStringLiteral("Discard Edits"),
        });
        // The question ran the event loop: the workspace may have gone meanwhile.
        if (!self)
            co_return false;
        switch (answer) {
        case WorkspacePlatformPort::UnsavedChangesAnswer::tryAgain:
            continue;
        case WorkspacePlatformPort::UnsavedChangesAnswer::discard:
            discard(failing);
            co_return true;
        case WorkspacePlatformPort::UnsavedChangesAnswer::stay:
            co_return false;
        }
    }
}

// Works on its own copy of the list, because the rewrites call written() or keep(), which change
// m_kept while this loop is under way.
QCoro::Task<> UnsavedWrites::rewrite(QList<Kept> kept)
{
    const QPointer self(this);
    const FlagHolder rewriting(this, m_isRewriting);
    for (const Kept &write : kept) {
        QCoro::Task<> rewriting = write.rewrite();
        co_await rewriting;
        if (!self)
            co_return;
    }
}

void UnsavedWrites::rewriteAll()
{
    // A round still running writes them; a question on screen waits for the user, whose answer tries again.
    if (m_isRewriting || m_isSettling)
        return;
    // The task is not awaited: the coroutine runs on by itself, and the outcomes arrive through
    // keep() and written().
    rewrite(m_kept);
}

void UnsavedWrites::discard(const QList<Kept> &kept)
{
    for (const Kept &write : kept) {
        // Settings entries come without this function. It runs before written(), whose signal
        // tells listeners that the entry has gone.
        if (write.discard)
            write.discard();
        written(write.file);
    }
}
