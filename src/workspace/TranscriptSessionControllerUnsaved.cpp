/*
 * Holds on to transcript edits whose write failed, one document per place, until a later write
 * there succeeds or they are dropped. A failure adds an entry both to m_unsavedEdits and to
 * m_unsavedWrites, and a success clears both. A retry goes through the same ordered queue as other
 * writes, and unsavedVersion() lets the kept document stand in for the one read.
 */
#include "workspace/TranscriptSessionController.h"

#include "workspace/SerialFileWrite.h"
#include "workspace/ShownTranscriptController.h"
#include "workspace/UnsavedWrites.h"

namespace {

QString editsName(const TranscriptDocument &transcript, const std::optional<MeetingRecording> &recording)
{
    return QStringLiteral("Your edits of “%1”").arg(recording ? recording->folderName : transcript.title);
}

} // namespace

void TranscriptSessionController::takeWriteOutcome(const QString &place, const TranscriptDocument &transcript,
                                                   const std::optional<MeetingRecording> &recording,
                                                   const Result<QString> &written, WriteOrigin origin)
{
    // Each write holds the whole document, so the one that succeeded holds every edit kept before it.
    if (written) {
        if (m_unsavedEdits.remove(place) > 0)
            m_unsavedWrites.written(place);
        return;
    }
    // A failed write of another origin keeps nothing, and edits already kept for the place stay as
    // they are.
    if (origin != WriteOrigin::edit)
        return;
    // A second failure at the same place replaces the document kept by the first, so one entry
    // holds the latest edits.
    m_unsavedEdits.insert(place, {.transcript = transcript, .recording = recording});
    m_unsavedWrites.keep(
        place, UnsavedWrites::Kind::transcript, editsName(transcript, recording), written.error(),
        [this, place] { return rewriteUnsavedEdits(place); }, [this, place] { m_unsavedEdits.remove(place); });
}

// The place is taken by value: a reference could dangle once the coroutine suspends.
QCoro::Task<> TranscriptSessionController::rewriteUnsavedEdits(QString place)
{
    const auto kept = m_unsavedEdits.constFind(place);
    if (kept == m_unsavedEdits.constEnd())
        co_return;
    TranscriptDocument transcript = kept->transcript;
    std::optional<MeetingRecording> recording = kept->recording;
    // The shown transcript wins when it belongs to this place: it may have been edited since the
    // failure, and the kept copy would put older text back.
    if (m_shown.transcript() && transcriptPlace(*m_shown.transcript(), savedRecording()) == place) {
        transcript = *m_shown.transcript();
        recording = savedRecording();
    }
    writeInOrder(shownTranscriptWrite(std::move(transcript), recording,
                                      [this, recording](const Result<QString> &written) {
                                          if (written)
                                              reportTranscriptSave(written, recording,
                                                                   QStringLiteral("Edits saved locally"));
                                      }));
    // Asked for after the write is queued, so that the wait covers it.
    const QFuture<void> writing = typedTextWritten();
    co_await writing;
}

std::optional<TranscriptDocument>
TranscriptSessionController::unsavedVersion(const TranscriptDocument &read,
                                            const std::optional<MeetingRecording> &recording) const
{
    const auto kept = m_unsavedEdits.constFind(transcriptPlace(read, recording));
    // Another transcript may have taken the place since: a different createdAt stops old edits
    // from standing in for it.
    if (kept == m_unsavedEdits.constEnd() || kept->transcript.createdAt != read.createdAt)
        return std::nullopt;
    return kept->transcript;
}

void TranscriptSessionController::forgetUnsavedEdits(const MeetingRecording &recording)
{
    const QString place = recordingPlace(recording);
    if (m_unsavedEdits.remove(place) > 0)
        m_unsavedWrites.written(place);
}

void TranscriptSessionController::setSampleBeingReplaced(bool replaced)
{
    // Raising the flag also drops the sample's kept edits, so a later retry finds none to write;
    // lowering it changes the flag alone.
    m_sampleBeingReplaced = replaced;
    const QString place = samplePlace;
    if (replaced && m_unsavedEdits.remove(place) > 0)
        m_unsavedWrites.written(place);
}
