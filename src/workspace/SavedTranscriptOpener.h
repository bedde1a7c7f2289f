#pragma once

#include "models/TranscriptDocument.h"
#include "workspace/SavedTranscriptOpening.h"
#include "workspace/ShownTranscriptLeaving.h"

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class RecordingsController;
class ReviewPlaybackController;
class ShownTranscriptController;
class StatusReporting;
class TranscriptSessionController;
class UnsavedWrites;

// Opening a saved transcript in place of what the window shows, whichever list it is opened from: the file is read
// on a worker once what was typed is written, one too large to open is refused, and the transcript shown until
// then is left as every way of leaving it leaves it. Every open counts here, a recording's too, so a read that a
// later open or a move to a list overtook never lands.
class SavedTranscriptOpener : public QObject, public SavedTranscriptOpening, public ShownTranscriptLeaving {
    Q_OBJECT

public:
    struct Controllers {
        RecordingsController &recordings;
        ShownTranscriptController &shown;
        TranscriptSessionController &session;
        ReviewPlaybackController &playback;
        StatusReporting &statusAlerts;
        UnsavedWrites &unsavedWrites;
    };

    SavedTranscriptOpener(Controllers controllers, qint64 largestOpenedTranscriptSize, QObject *parent = nullptr);

    quint64 beginOpening() override { return ++m_opening; }
    bool isLatestOpening(quint64 opening) const override { return opening == m_opening; }
    qint64 largestOpenedTranscriptSize() const override { return m_largestOpenedTranscriptSize; }
    QCoro::Task<std::optional<TranscriptDocument>> readArchivedTranscript(QString path, quint64 opening,
                                                                           std::function<bool()> stillWanted) override;
    void showArchivedTranscript(const TranscriptDocument &transcript) override;

    void whenShownTranscriptMayBeLeft(std::function<void()> move) override;
    void leaveShownTranscript() override;
    void closeShownTranscript() override;

private:
    Controllers m_controllers;
    qint64 m_largestOpenedTranscriptSize;
    // The latest open; closing the shown transcript moves it on too, as no open begun before is wanted then.
    quint64 m_opening = 0;
};
