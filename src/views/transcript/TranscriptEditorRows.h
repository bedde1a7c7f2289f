#pragma once

#include "models/ReviewBookmark.h"
#include "models/TranscriptBlock.h"
#include "views/transcript/TranscriptRowHeightGuess.h"
#include "workspace/ShownTranscriptBlocks.h"

#include <QList>
#include <QSet>

#include <optional>

// What the transcript editor's rows are worked out from, taken on the window's thread without reading a turn.
struct TranscriptEditorRowsSource {
    ShownTranscriptBlocks shown;
    QList<ReviewBookmark> bookmarks;
    QSet<int> selectedBlockIDs;
    TranscriptRowHeightGuess heightGuess;
};

// The editor's rows worked out: each turn with its speaker as shown, its colour, its bookmarks, whether it is
// selected and a guess of its height. That reads every turn, which for a meeting of many hours takes longer
// than a frame lasts, so it runs on any thread.
struct TranscriptEditorRows {
    // The blocks the rows show, for finding a bookmark's turn by the time in its heading, which typing changes
    // in none.
    QList<TranscriptBlock> blocks;
    GuessedTranscriptRows rows;

    static TranscriptEditorRows workedOut(const TranscriptEditorRowsSource &source);

    // The rows of `now` that differ from `shown`, the rows worked out of `before`, when the two differ only in the
    // texts of some turns (typing): those turns' rows alone, made again, where working out every row of a meeting
    // of many hours again would hold the window at every key. None when anything else differs.
    static std::optional<QList<PlacedTranscriptRow>> typedRows(const QList<TranscriptBlockRowContent> &shown,
                                                               const TranscriptEditorRowsSource &before,
                                                               const TranscriptEditorRowsSource &now);
};
