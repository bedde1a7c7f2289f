#pragma once

#include "models/TranscriptDocument.h"

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class RecordingsController;
class ReviewPlaybackController;
class ShownTranscriptController;
class StatusAlertsController;
class TranscriptSessionController;
class UnsavedWrites;

// Opening a saved transcript in place of what the window shows, whichever list it is opened from: the file is read
// on a worker once what was typed is written, one too large to open is refused, and the transcript shown until
// then is left as every way of leaving it leaves it.
class SavedTranscriptOpener : public QObject {
    Q_OBJECT

public:
    // What the status line says of a saved transcript that could not be read or was refused.
    static inline const QString notLoadedStatus = QStringLiteral("Saved transcript could not be loaded");

    struct Controllers {
        RecordingsController &recordings;
        ShownTranscriptController &shown;
        TranscriptSessionController &session;
        ReviewPlaybackController &playback;
        StatusAlertsController &statusAlerts;
        UnsavedWrites &unsavedWrites;
    };

    // A transcript file larger than `largestOpenedTranscriptSize` is refused, with a message that says why.
    SavedTranscriptOpener(Controllers controllers, qint64 largestOpenedTranscriptSize, QObject *parent = nullptr);

    qint64 largestOpenedTranscriptSize() const { return m_largestOpenedTranscriptSize; }

    // Reads the transcript file at `path` off the window's thread. None when the window moved on while it was read
    // (`stillWanted` says no, or another recording was opened), or when it could not be read or was refused, which
    // the alert and the status line say.
    QCoro::Task<std::optional<TranscriptDocument>> readArchivedTranscript(QString path,
                                                                           std::function<bool()> stillWanted);
    // Shows a transcript read from an archive list in place of the open recording and its transcript.
    void showArchivedTranscript(const TranscriptDocument &transcript);

    // Runs the move away from the shown transcript once the transcript may be left: at once, unless edits of a
    // transcript could not be written; then once they are, or once the user discarded them. Not when the user
    // stays.
    void whenShownTranscriptMayBeLeft(std::function<void()> move);
    // What every way of leaving the shown transcript (closing it, or showing another recording's) must do: its
    // media stops and is let go, and its selected turns are forgotten, since their numbers mean nothing in the
    // next transcript.
    void leaveShownTranscript();
    // Leaving the shown transcript for a list also stops its playback: no sound may go on with no control on
    // screen.
    void closeShownTranscript();

private:
    Controllers m_controllers;
    qint64 m_largestOpenedTranscriptSize;
};
