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

// How the rows shown change when the transcript keeps its turns as they were.
struct TranscriptRowChanges {
    // The rows that show something else, made again.
    QList<PlacedTranscriptRow> rows;
    // The turns' texts are the same but read from a body written anew (a speaker renamed in every heading): every
    // row takes its text from that reading, or the rows would keep the body they came from alive beside it.
    bool textsMoved = false;
};

// How the rows change when the transcript keeps its turns in their places, with their headings, and only what decides
// how speakers show differs (a name, a person, a colour) or the body was read again (a rename writes every heading).
struct TranscriptSpeakerRows {
    // The rows whose speaker or text shows otherwise, each with its speaker as it shows now.
    QList<PlacedRowSpeaker> rows;
    // Some texts are read from other memory: every row takes its text from the new reading, or the rows would keep
    // the body they came from alive beside it.
    bool textsMoved = false;
};

// The editor's rows worked out: each turn with its speaker as shown, its colour, its bookmarks, whether it is
// selected and a guess of its height. That reads every turn, which for a meeting of many hours takes longer
// than a frame lasts, so it runs on any thread.
struct TranscriptEditorRows {
    GuessedTranscriptRows rows;

    static TranscriptEditorRows workedOut(const TranscriptEditorRowsSource &source);

    // The rows of `now` that differ from `shown`, the rows worked out of `before`, when the two differ only in the
    // texts of some turns (typing): those turns' rows alone, made again, where working out every row of a meeting
    // of many hours again would hold the window at every key. None when anything else differs.
    static std::optional<QList<PlacedTranscriptRow>> typedRows(const QList<TranscriptBlockRowContent> &shown,
                                                               const TranscriptEditorRowsSource &before,
                                                               const TranscriptEditorRowsSource &now);
    // The same when the two hold the same turns, each in its place with its heading and text, and differ in what
    // shows around them: a selection, a bookmark, a speaker's name, person or colour. Only the rows whose
    // selection, bookmarks, speaker or colour show something else are made again. None when a turn came, went or
    // changed otherwise.
    static std::optional<TranscriptRowChanges> changedRows(const QList<TranscriptBlockRowContent> &shown,
                                                           const TranscriptEditorRowsSource &before,
                                                           const TranscriptEditorRowsSource &now);
    // Whether `now` differs from `before`, the same transcript with as many turns, the same bookmarks and the same
    // selection, in how its speakers show or in the reading of its body. Reads no turn.
    static bool speakersAloneDiffer(const TranscriptEditorRowsSource &before, const TranscriptEditorRowsSource &now);
    // The rows worked out of `before` that show their speaker or text otherwise in `now`: a speaker's rows of a
    // meeting of many hours are found by reading every turn, which takes longer than a frame lasts, so it runs on
    // any thread. None when a turn came, went, or changed its heading.
    static std::optional<TranscriptSpeakerRows> speakerRows(const TranscriptEditorRowsSource &before,
                                                           const TranscriptEditorRowsSource &now);
};
