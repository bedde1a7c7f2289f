#pragma once

#include <QObject>
#include <QString>

#include <optional>

// Carries the recording of a clicked new-recording notification to the main window by two roads at once: a
// one-slot mailbox for a window that has not appeared yet, which takes the identifier on its first
// appearance, and a signal for a window that is already open, which empties the mailbox as it opens the
// recording. Either way the recording is opened once. Main thread only.
class WatchedRecordingNotificationRouter final : public QObject {
    Q_OBJECT

public:
    // The one router of the process.
    static WatchedRecordingNotificationRouter &shared();

    // A newer identifier replaces one still waiting.
    void setPendingRecordingID(const QString &recordingID);
    // The waiting identifier, if any; the slot is empty afterwards.
    std::optional<QString> takePendingRecordingID();

    // Tells an open window about the click.
    void post(const QString &recordingID);

signals:
    void openWatchedRecording(const QString &recordingID);

private:
    WatchedRecordingNotificationRouter() = default;

    std::optional<QString> m_pendingRecordingID;
};
