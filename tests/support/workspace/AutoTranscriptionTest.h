#pragma once

#include "StandInWorkspace.h"
#include "WatchedInboxTest.h"
#include "workspace/AutoTranscriptionQueueController.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

// The ground of the tests of the automatic transcription queue: meetings of a watched folder handed to the
// queue, its file, and the whisper stand-in's log and private temporary folder for the runs.
class AutoTranscriptionTest : public WatchedInboxTest {
protected:
    AutoTranscriptionTest() = default;
    // Only the controllers the view takes.
    explicit AutoTranscriptionTest(ViewControllers view)
        : WatchedInboxTest(std::move(view))
    {
    }

    // The inbox as a watched folder that queues its new recordings with this model and language.
    RecordingSource transcribingInbox(WhisperModel model = WhisperModel::fastEnglish,
                                      TranscriptionLanguage language = TranscriptionLanguage::english) const;
    // A meeting that arrived in the inbox long ago, as the parser reads it.
    MeetingRecording meeting(const QString &name) const;

    // An item of a queue file written by hand.
    AutoTranscriptionQueueItem storedItem(const MeetingRecording &recording, AutoTranscriptionQueueState state,
                                          WhisperModel model = WhisperModel::fastEnglish,
                                          TranscriptionLanguage language = TranscriptionLanguage::english) const;
    // Hands the recording to the queue, as a watch pass does, and waits until the queue has taken it in or
    // turned it down.
    void enqueue(const MeetingRecording &recording, const RecordingSource &source);
    // Writes the queue file, then builds the controllers anew so that it loads it.
    void relaunchWith(const AutoTranscriptionQueueSnapshot &queue);

    QString queueFile() const;
    AutoTranscriptionQueueItem item(qsizetype index) const
    {
        return workspace->autoTranscriptionQueue().snapshot().items.at(index);
    }
    // Waits until the item has left the queued and running states; whether it did within a minute.
    bool waitForOutcome(qsizetype index) const;
    // Waits until the stand-in of the running item is running and will not end by itself. The runner takes an
    // item through the event loop, so it runs while waiting.
    bool waitForHangingTool() const;
    // Records into `firstItemDetails` each status detail the first item shows from now on, each change once.
    void followFirstItemDetails();

    StandInWorkspace standIn;
    QStringList firstItemDetails;
};
