/*
 * Gathers the audio and video paths of a recording, looks them up in a background job and keeps
 * the ones not found, together with the recording's ID. The ID lets a lookup tell whether the kept
 * answer is about the recording asked for.
 */
#include "workspace/RecordingMediaCheck.h"

#include "workspace/BackgroundWork.h"
#include "workspace/StatusAlertsController.h"

#include <QFileInfo>

RecordingMediaCheck::RecordingMediaCheck(StatusAlertsController &statusAlerts, QObject *parent)
    : QObject(parent)
    , m_statusAlerts(statusAlerts)
{
}

void RecordingMediaCheck::check(const MeetingRecording &recording)
{
    QStringList mediaPaths;
    for (const QList<RecordingAsset> &media : {recording.audioCandidates(), recording.videoAssets()})
        for (const RecordingAsset &asset : media)
            mediaPaths.append(asset.path);
    // With two checks running, the first holds 1 and the second 2; m_generation is then 2, so the
    // first one's result is dropped, its error included.
    const quint64 generation = ++m_generation;
    // The job works on its own copies and touches no member, so it shares no state with this
    // object's thread.
    QFuture<Result<Answer>> checking = runInBackground(BackgroundPriority::userInitiated,
                    [recordingID = recording.recordingID(), mediaPaths = std::move(mediaPaths)] {
                        Answer answer{.recordingID = recordingID, .missingPaths = {}};
                        // A folder at the path counts as there, as it does wherever review media is looked for.
                        for (const QString &path : mediaPaths)
                            if (!QFileInfo::exists(path))
                                answer.missingPaths.insert(path);
                        return answer;
                    });
    thenInContext(std::move(checking), this, [this, generation](Result<Answer> answer) {
            if (generation != m_generation)
                return;
            // Nothing is counted as missing that was not found missing.
            if (answer)
                m_answer.set(std::move(*answer));
            else
                m_statusAlerts.addErrorMessage(answer.error().message);
        });
}

QSet<QString> RecordingMediaCheck::missingPaths(const QString &recordingID) const
{
    // A new check does not clear the old answer: checking the same recording again gives the
    // earlier paths until the new result arrives, and still does if that check fails.
    return m_answer.get().recordingID == recordingID ? m_answer.get().missingPaths : QSet<QString>();
}
