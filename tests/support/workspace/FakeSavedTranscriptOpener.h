#pragma once

#include "workspace/SavedTranscriptOpening.h"
#include "workspace/ShownTranscriptLeaving.h"

#include <QHash>
#include <QList>
#include <QString>

// Leaves and opens the shown transcript as the test says, for a controller or view tested without the workspace
// around it: a move away runs at once unless the user stays, as with edits that could not be written; an open
// reads no file, it finds the transcript the test put under the path.
class FakeSavedTranscriptOpener : public SavedTranscriptOpening, public ShownTranscriptLeaving {
public:
    quint64 beginOpening() override { return ++openings; }
    bool isLatestOpening(quint64 opening) const override { return opening == openings; }
    qint64 largestOpenedTranscriptSize() const override;
    QCoro::Task<std::optional<TranscriptDocument>> readArchivedTranscript(QString path, quint64 opening,
                                                                           std::function<bool()> stillWanted) override;
    void showArchivedTranscript(const TranscriptDocument &transcript) override { shownTranscripts.append(transcript); }

    void whenShownTranscriptMayBeLeft(std::function<void()> move) override;
    void leaveShownTranscript() override {}
    void closeShownTranscript() override { ++closes; }

    // While set, every move away is refused, as the user's answer to stay refuses it.
    bool userStays = false;
    int refusedMoves = 0;
    int closes = 0;
    quint64 openings = 0;
    QHash<QString, TranscriptDocument> transcriptsByPath;
    QList<TranscriptDocument> shownTranscripts;
};
