#pragma once

#include "models/MeetingRecording.h"
#include "workspace/Observed.h"

#include <QObject>
#include <QSet>
#include <QString>

class StatusAlertsController;

// Which audio and video files of one recording are no longer where its folder was read: a file removed or
// moved since then is shown as missing, not named as if it were there. The file system is asked on a worker,
// never on the window's thread.
class RecordingMediaCheck final : public QObject {
    Q_OBJECT

public:
    struct Answer {
        QString recordingID;
        QSet<QString> missingPaths;

        bool operator==(const Answer &) const = default;
    };

    // A check that fails is told through the alerts.
    RecordingMediaCheck(StatusAlertsController &statusAlerts, QObject *parent);

    // Asks again for the recording as it is listed now; the answer of an earlier question that comes later is
    // dropped.
    void check(const MeetingRecording &recording);
    // The last answer; its recording may be another one than the window shows now.
    const Answer &answer() const { return m_answer.get(); }
    // The paths of the recording's media files found missing; none while its answer has not come.
    QSet<QString> missingPaths(const QString &recordingID) const;

signals:
    void answerChanged();

private:
    Observed<RecordingMediaCheck, Answer> m_answer{this, &RecordingMediaCheck::answerChanged};
    quint64 m_generation = 0;
    StatusAlertsController &m_statusAlerts;
};
