#include "workspace/SavedTranscriptOpener.h"

#include "services/RecentTranscriptFiles.h"
#include "services/TranscriptFileStore.h"
#include "workspace/BackgroundWork.h"
#include "workspace/RecordingsController.h"
#include "workspace/ReviewPlaybackController.h"
#include "workspace/ShownTranscriptController.h"
#include "workspace/StatusReporting.h"
#include "workspace/TranscriptSessionController.h"
#include "workspace/UnsavedWrites.h"

#include <QPointer>

#include <qcoro/qcorofuture.h>

SavedTranscriptOpener::SavedTranscriptOpener(Controllers controllers, qint64 largestOpenedTranscriptSize,
                                             QObject *parent)
    : QObject(parent)
    , m_controllers(controllers)
    , m_largestOpenedTranscriptSize(largestOpenedTranscriptSize)
{
}

QCoro::Task<std::optional<TranscriptDocument>>
SavedTranscriptOpener::readArchivedTranscript(QString path, quint64 opening, std::function<bool()> stillWanted)
{
    const QPointer self(this);
    // What was typed into the shown transcript is written before the file is read (it may be that same file); the
    // read follows the write on a worker, so the window does not wait for either.
    const QFuture<void> written = m_controllers.session.typedTextWritten();
    QFuture<Result<TranscriptDocument>> reading = runInBackgroundAfter(
        written, BackgroundPriority::userInitiated,
        [path, largestSize = m_largestOpenedTranscriptSize]() -> Result<TranscriptDocument> {
            if (std::optional<Error> refusal = TranscriptFileStore::oversizedTranscriptRefusal(path, largestSize))
                return std::unexpected(std::move(*refusal));
            return RecentTranscriptFiles::shared().read(path);
        });
    // Awaited from a local: g++ 12 destroys temporaries inside a co_await expression twice.
    const Result<TranscriptDocument> transcript = co_await reading;
    if (!self || !isLatestOpening(opening) || !stillWanted())
        co_return std::nullopt;
    if (!transcript) {
        m_controllers.statusAlerts.reportFailure(transcript.error().message, notLoadedStatus);
        co_return std::nullopt;
    }
    co_return *transcript;
}

void SavedTranscriptOpener::showArchivedTranscript(const TranscriptDocument &transcript)
{
    leaveShownTranscript();
    m_controllers.recordings.setRecording(std::nullopt);
    m_controllers.shown.setTranscript(transcript);
}

void SavedTranscriptOpener::whenShownTranscriptMayBeLeft(std::function<void()> move)
{
    UnsavedWrites &unsaved = m_controllers.unsavedWrites;
    if (!m_controllers.shown.transcript() || !unsaved.holds(UnsavedWrites::Kind::transcript)) {
        move();
        return;
    }
    unsaved.settleBeforeLeaving(UnsavedWrites::Leaving::transcript,
                                [self = QPointer(this), move = std::move(move)](bool mayLeave) {
                                    if (self && mayLeave)
                                        move();
                                });
}

void SavedTranscriptOpener::leaveShownTranscript()
{
    // What was typed is written now, without the window waiting for it: whatever reads a transcript next, which
    // may be this same one, waits for the write on its worker first.
    m_controllers.session.saveTypedTextNow();
    m_controllers.playback.unload();
    m_controllers.shown.clearTranscriptBlockSelection();
}

void SavedTranscriptOpener::closeShownTranscript()
{
    ++m_opening;
    leaveShownTranscript();
    m_controllers.recordings.setRecording(std::nullopt);
    m_controllers.shown.setTranscript(std::nullopt);
}
