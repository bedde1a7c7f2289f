#pragma once

#include "models/Error.h"
#include "models/MeetingRecording.h"
#include "models/ParsedTranscriptBody.h"
#include "models/Person.h"
#include "models/TranscriptBlock.h"
#include "models/TranscriptDocument.h"

#include <QDateTime>
#include <QFuture>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class QUndoStack;
class RecordingsController;
class SerialFileWrite;
class SerialFileWriter;
class ShownTranscriptController;
class StatusReporting;
class TranscriptFileStore;
class UnsavedWrites;
struct ShownTranscriptBlocks;
struct SpeakerEdit;
struct SplitTurnAvailability;
struct TextRange;
struct TypedTurnText;

// Everything done in place to the transcript the window shows: typing, splitting a turn, renaming, reassigning
// and merging speakers, each saved where the transcript belongs, and the values the editor derives from it.
// The transcript itself and its selected turns are the shown transcript's, which this changes.
//
// An edit whose write failed is kept with the unsaved writes, as the document it left, until a write of its file
// succeeds: the next edit's, or one the unsaved writes ask for again.
class TranscriptSessionController : public QObject {
    Q_OBJECT

public:
    // One speaker of the open transcript: the label as the body writes it, and the name it is shown with.
    struct SpeakerNameEntry {
        QString canonicalName;
        QString displayName;

        bool operator==(const SpeakerNameEntry &) const = default;
    };

    // What the shown transcript's linked people stand for; the people catalog answers.
    using LinkedPeople = std::function<QHash<QUuid, PersonReferenceResolution>()>;

    TranscriptSessionController(TranscriptFileStore store, ShownTranscriptController &shown,
                                RecordingsController &recordings, StatusReporting &statusAlerts,
                                UnsavedWrites &unsavedWrites, std::function<QDateTime()> now,
                                QObject *parent = nullptr);
    ~TranscriptSessionController() override;
    // The people catalog is built on this controller, so it answers only once the workspace has wired it here;
    // until then the shown transcript links no one.
    void setLinkedPeople(LinkedPeople linkedPeople) { m_linkedPeople = std::move(linkedPeople); }

    // ---- Saving, speaker repair ----

    // Writes the shown transcript where it belongs (the sample's file, the open recording's transcript, else
    // a plain saved transcript) off the window's thread, after the writes asked for before, and reports the
    // outcome once written; the shown transcript keeps the edit either way.
    void persistCurrentTranscript(const QString &status);
    // The undoable repairs register under "Reassign Speaker" and "Merge Speakers" on the stack given.
    void reassignSelectedTranscriptBlocks(const QString &label, QUndoStack *undoManager);
    void mergeSpeaker(const QString &sourceLabel, const QString &targetLabel, QUndoStack *undoManager);
    // Gives the label to every selected block that carries another speaker, and to every selected untimed
    // split turn without one; whether any block changed.
    bool relabelSelectedBlocks(QList<TranscriptBlock> &blocks, const QString &label) const;
    // The common end of the undoable edits: publishes and saves the shown transcript with the edit's body and
    // speaker maps, then puts the edit on the undo stack when one is given, whatever the save's outcome.
    void commitUndoableEdit(const QString &body, const QMap<QString, QString> &speakerNames,
                            const QMap<QString, QUuid> &speakerPersonIDs, const QString &status,
                            QUndoStack *undoManager, const QString &actionName);

    // ---- Transcript editing ----

    // Takes a body that a worker read into blocks for a transcript about to be shown, so that showing and
    // editing it never read a long body on the window's thread.
    void adoptParsedBody(ParsedTranscriptBody parsed);

    // Typing: the shown transcript changes at once, and is saved a moment later, off the window's thread,
    // together with the keystrokes that follow. With a stack, the typing is a step on it, one per run of
    // keystrokes in the same turn.
    void updateTranscriptBlock(int blockID, const QString &text, QUndoStack *undoManager = nullptr);
    // Typing may begin, or goes on: the memory the next keys write the shown transcript's body and turns into is
    // made ahead on a worker when they want more, as making it for a key would hold the window up.
    void prepareForTyping();
    // Saves what was typed now rather than a moment later: the user left the turn.
    void saveTypedTextNow();
    // Saves what was typed and waits until it is written, with every other write asked for here: for a caller
    // that must find it on disk at once, such as a test.
    void finishTypedTextSaving();
    // Saves what was typed now without waiting for it: the future finishes once it, and every write of the
    // shown transcript asked for before, is written. A worker that reads a transcript waits for it there.
    QFuture<void> typedTextWritten();
    // Runs the write off the window's thread, at once and after every write of a shown transcript asked for
    // before it, so that it finds them on disk and none of them lands over it; nothing replaces it. Its outcome
    // is handled here while this controller lives.
    void writeInOrder(SerialFileWrite write);
    using WriteOutcome = std::function<void(const Result<QString> &written)>;
    // Writes the transcript where the shown one belongs, as `writeInOrder` does; `outcome` gets what the write
    // gave. The write holds an edit of the user's: when it fails, it is kept unwritten.
    void writeShownTranscriptInOrder(TranscriptDocument transcript, std::optional<MeetingRecording> recording,
                                     WriteOutcome outcome);
    // The included sample is being reset or removed: what is typed into it from then on is not written, or it
    // would land over the fresh sample, or bring a removed one's file back; edits of it kept unwritten go too. The
    // reset or removal ends it.
    void setSampleBeingReplaced(bool replaced);
    // Whether a write of a shown transcript runs or waits.
    bool isWriting() const;
    // The document with the edits kept unwritten for the file a transcript read from disk came from, when there are
    // any: opening it again shows what the user typed, not the file that lacks it.
    std::optional<TranscriptDocument> unsavedVersion(const TranscriptDocument &read,
                                                     const std::optional<MeetingRecording> &recording) const;
    // A new transcript was written in place of the recording's, as a transcription run does: edits of the one it
    // replaced that were kept unwritten would otherwise be written over it.
    void forgetUnsavedEdits(const MeetingRecording &recording);
    void updateTranscriptBody(const QString &body);
    SplitTurnAvailability splitTurnAvailability(int blockID, const std::optional<TextRange> &selectedRange) const;
    // Registers "Split Turn" on the stack given.
    bool splitTranscriptTurn(int blockID, const std::optional<TextRange> &selectedRange, QUndoStack *undoManager);
    // Renames as `renameSpeakerInHeadings` does, with the name as typed; the name the speaker is given, none when it
    // is refused.
    std::optional<QString> updateSpeakerName(const QString &canonicalName, const QString &displayName);
    // A speaker's new name, and what else the document takes with it.
    struct SpeakerRename {
        QString canonicalName;
        QString newName;
        // Shown once the renamed transcript is saved.
        QString status;
        // The document's other changes, made together with the rename.
        std::function<void(TranscriptDocument &)> alongWith = {};
        // Runs once the rename is shown.
        std::function<void()> shown = {};
    };
    // Gives the speaker the name. Headings that show another name are rewritten on the writer's thread, as a long
    // meeting's body takes seconds to rewrite and read again: the window shows the rename once that is done, with
    // whatever was typed meanwhile, and leaving waits for it as for a write. A rename that meets a change other than
    // typing on its way is made again over what is shown then. Refused, false, when another speaker shows the name.
    bool renameSpeakerInHeadings(SpeakerRename rename);
    // Whether a speaker other than the one known by this canonical label is shown under the name, so that a
    // rename to it would silently join the two speakers' headings.
    bool isShownByAnotherSpeaker(const QString &canonicalName, const QString &name) const;
    static QString speakerNameTakenMessage(const QString &name);
    // Gives the speaker its new display name (none stored when it is the label itself), rewrites the headings
    // that showed the previous one and reconciles the palette with the new body's reading, which it returns.
    static ParsedTranscriptBody renameSpeaker(TranscriptDocument &transcript, const QString &canonicalName,
                                              const QString &newName);
    // The speaker of every block of the body that has one of at most 60 characters, in block order.
    static QStringList detectedSpeakerLabels(const QString &body);

    // ---- Derived from the shown transcript (computed on every read) ----

    // Reads the people catalog to show linked speakers under their people's names.
    QList<TranscriptBlock> transcriptBlocks() const;
    // What `transcriptBlocks()` and the blocks' colours are worked out from, taken without reading the turns,
    // for a view that works them out off the window's thread.
    ShownTranscriptBlocks shownTranscriptBlocks() const;
    QList<SpeakerNameEntry> speakerNameEntries() const;
    QStringList visibleSpeakerNames() const;
    int speakerPaletteSlot(const QString &speakerName) const;
    // The shown body's blocks, taken from the last edit's reading while it is the shown body: the editor asks
    // after every keystroke, and reading a two-hour body again each time would cost more than saving it.
    QList<TranscriptBlock> shownBodyBlocks() const;

    // Writes a transcript that opening brought up to date without an edit of the user's (raised, moved to its
    // current name, fresh snapshots, derived review media), off the window's thread and in order with the edits
    // that follow. A failure is shown, with the status given, only when one is given.
    void storeOpenedTranscript(TranscriptDocument transcript, std::optional<MeetingRecording> recording,
                               std::optional<QString> failureStatus);

    // Writes the shown transcript where it belongs: the sample's file, the recording's transcript, else a
    // plain saved transcript, with `body` in place of the document's own. Runs on any thread.
    static Result<QString> writeShownTranscript(const TranscriptFileStore &store, const TranscriptDocument &transcript,
                                                const WrittenTranscriptBody &body,
                                                const std::optional<MeetingRecording> &recording);

signals:
    // A write of the shown transcript succeeded: the archive's saved transcripts may have changed.
    void transcriptWritten();

private:
    // The recording the shown transcript is saved as, and marked saved for: the open one, unless the shown
    // transcript is the sample's.
    std::optional<MeetingRecording> savedRecording() const;
    // The outcome of a write of the shown transcript, in the status line, the count and the status of the
    // recording it was saved as.
    void reportTranscriptSave(const Result<QString> &written, const std::optional<MeetingRecording> &recording,
                              const QString &status);
    void registerSpeakerRepairUndo(SpeakerEdit edit, QUndoStack *undoManager, const QString &actionName);
    // Puts back what the edit changed, when the edit's transcript is shown and its body is still the one the
    // edit left, and returns the inverse edit; none when it did nothing.
    std::optional<SpeakerEdit> restoreSpeakerRepairTranscript(const SpeakerEdit &edit, bool undoing);

    // Shows the transcript with the new body; false when nothing changed. A body that differs only in the text of
    // one block keeps the speakers' colours and the block selection without looking at every turn, and wakes only
    // the screens that show the turns' text.
    bool publishTranscriptBody(const QString &body, std::optional<int> onlyTextOfBlock = std::nullopt);
    // Shows what an edit of the shown body's reading left; false when the body stayed as it was. A change of one
    // block's text is shown as the turns write it, never made whole.
    bool publishEditedBody(const ParsedTranscriptBody &parsed, std::optional<int> onlyTextOfBlock);
    // Hands the shown transcript, as it is now, to the writer, which saves it with the keystrokes that follow.
    void saveTypedTranscript();
    // The write of the shown transcript as it is now, reporting its outcome with the status given.
    SerialFileWrite shownTranscriptSave(const QString &status);
    // Whether a failed write is kept: an edit of the user's is, a transcript that opening brought up to date is
    // written again at its next opening.
    enum class WriteOrigin { edit, opening };
    // The write of the transcript where the shown one belongs, handing its outcome on once the unsaved edits took
    // it in.
    SerialFileWrite shownTranscriptWrite(TranscriptDocument transcript, std::optional<MeetingRecording> recording,
                                         WriteOutcome outcome, WriteOrigin origin = WriteOrigin::edit);
    // The same with the body given apart from the document.
    SerialFileWrite shownTranscriptWrite(TranscriptDocument withoutBody, WrittenTranscriptBody body,
                                         std::optional<MeetingRecording> recording, WriteOutcome outcome,
                                         WriteOrigin origin = WriteOrigin::edit);
    // Names the file that `writeShownTranscript` writes for the transcript and recording, for the writer to tell
    // writes of the same file: the same document at the same place.
    static QString shownTranscriptFile(const TranscriptDocument &transcript,
                                       const std::optional<MeetingRecording> &recording);
    // Names the place `writeShownTranscript` writes to, whichever document: what unsaved edits are kept under.
    static QString transcriptPlace(const TranscriptDocument &transcript, const std::optional<MeetingRecording> &recording);
    static QString recordingPlace(const MeetingRecording &recording);
    static inline const QString samplePlace = QStringLiteral("sample");
    // Keeps a failed write of an edit, and forgets what a write that succeeded made moot.
    void takeWriteOutcome(const QString &place, const TranscriptDocument &transcript,
                          const std::optional<MeetingRecording> &recording, const Result<QString> &written,
                          WriteOrigin origin);
    // Writes the edits kept for the place again: the shown transcript when it is the one kept, as it holds
    // everything typed since. A failure is kept quietly, as the user was told at the first.
    QCoro::Task<> rewriteUnsavedEdits(QString place);
    // The speaker's display name in the document's map: none stored when it is the label itself.
    static void giveSpeakerName(TranscriptDocument &transcript, const QString &canonicalName, const QString &newName);
    // Changes one turn's text in the reading, as typing does, and keeps the change for the renames on their way.
    ParsedTranscriptBody::BlockTextEdit setTypedBlockText(ParsedTranscriptBody &parsed, int blockID, const QString &text);
    // A turn's text as typing left it.
    struct TypedText {
        int blockID = 0;
        QString text;
    };
    // A rename on its way: whether the shown transcript changed otherwise than by typing since it was asked for, and
    // the turns' texts typed since, in order.
    struct RenameOnItsWay {
        bool shownChangedOtherwise = false;
        QList<TypedText> typedSince;
    };
    // The rename's new document and the reading of its body, made on the writer's thread.
    struct RenamedTranscript {
        TranscriptDocument transcript;
        ParsedTranscriptBody reading;
    };
    // Shows and saves what the rename made, with the keys typed since; asks for it again over what is shown now
    // when the transcript changed otherwise.
    void showRenamedTranscript(quint64 renameID, SpeakerRename rename, Result<RenamedTranscript> renamed);
    // Puts back a turn's text from before typing, when that transcript is shown and the turn still holds the
    // typed text; false when it did nothing.
    bool revertTypedText(const TypedTurnText &change, bool undoing);
    // The body read into blocks, from the last reading when it is the same body.
    ParsedTranscriptBody &parsedBody(const QString &body);
    // The reading of the shown body, which typing leaves as the turns write it.
    ParsedTranscriptBody &shownParsedBody();
    // A typed speaker label or display name as it is written into headings: trimmed, each run of inner line
    // breaks and tabs one blank; refused when longer than the speaker lists show.
    static Result<QString> typedSpeakerName(const QString &typed);

    // Held behind a pointer so that a change to the transcript files recompiles only their users; a write
    // takes its own copy.
    std::shared_ptr<const TranscriptFileStore> m_store;
    ShownTranscriptController &m_shown;
    RecordingsController &m_recordings;
    StatusReporting &m_statusAlerts;
    std::function<QDateTime()> m_now;
    LinkedPeople m_linkedPeople = [] { return QHash<QUuid, PersonReferenceResolution>(); };

    // The body the last block edit left, read into blocks: the next keystroke rewrites only its own block.
    ParsedTranscriptBody m_parsedBody;
    // The body revision of the reading that was last shown.
    qsizetype m_publishedRevision = 0;
    // The renames asked for whose new headings are not shown yet, by the number each was asked for under.
    QHash<quint64, RenameOnItsWay> m_renamesOnTheirWay;
    quint64 m_lastRenameID = 0;
    // Whether a worker is making memory for the next keys.
    bool m_makingSpareMemory = false;
    bool m_sampleBeingReplaced = false;

    UnsavedWrites &m_unsavedWrites;
    // The edits whose write failed, as the documents they left, by the place they belong.
    struct UnsavedEdits {
        TranscriptDocument transcript;
        std::optional<MeetingRecording> recording;
    };
    QHash<QString, UnsavedEdits> m_unsavedEdits;

    // Declared last, so that at quit it finishes the last typed text's write first. Held by pointer so that a
    // change to the writer recompiles only the files that write.
    std::unique_ptr<SerialFileWriter> m_typedTextWriter;
};
