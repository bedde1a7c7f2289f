/*
 * Lets the user pick a label to remove and a label to keep, confirm, and relabel the blocks of the
 * first with the second. The picks live in m_mergeSource and m_mergeTarget, and refresh() derives
 * the picker entries and the button state from them and from the session's visible names. The
 * merge button leads to confirmMerge(), which freezes the picks in a PendingMerge, and the alert's
 * own button passes that to merge(). Afterwards both picks are cleared. Undoing runs over the
 * shared undo stack through the second button.
 */
#include "views/inspectors/SpeakerMergeControls.h"

#include "views/widgets/Alert.h"
#include "views/widgets/DeferredRefresh.h"
#include "views/widgets/OutsideText.h"
#include "views/widgets/RefreshWhileShown.h"
#include "views/widgets/SpeakerUndoButton.h"
#include "views/widgets/Style.h"
#include "views/widgets/SymbolIcons.h"
#include "workspace/CountedNoun.h"
#include "workspace/ShownTranscriptController.h"
#include "workspace/TranscriptSessionController.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The entry for "nothing chosen". Its item data is an empty string, which is also what an empty
// pick holds, so clearing a pick leads back to this entry.
const QString noSpeaker = QStringLiteral("Choose speaker");

// "Choose speaker" for no label, then the names; the label chosen, or no entry when it is not listed.
void showChoices(QComboBox &picker, const QStringList &names, const QString &chosen)
{
    QStringList entries{noSpeaker};
    entries.append(names);
    // clear() and setCurrentIndex() would announce index changes that no user made.
    const QSignalBlocker blocker(&picker);
    QStringList shown;
    for (int index = 0; index < picker.count(); ++index)
        shown.append(picker.itemText(index));
    // An unchanged list is left alone and just its current entry is set again.
    if (shown != entries) {
        picker.clear();
        // The label travels as item data and the handlers read that, not the text, so a speaker
        // who happened to be called "Choose speaker" would still be told apart from this entry.
        picker.addItem(noSpeaker, QString());
        for (const QString &name : names)
            picker.addItem(name, name);
    }
    // findData() gives -1 for a label that is not listed, and index -1 leaves the picker blank.
    // With the names A and C, a chosen B shows no entry. Labels that differ only in case count as
    // different.
    picker.setCurrentIndex(picker.findData(chosen, Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive));
}

} // namespace

SpeakerMergeControls::SpeakerMergeControls(ShownTranscriptController &shownTranscript,
                                           TranscriptSessionController &transcriptSession, QUndoStack &undoStack,
                                           QWidget *parent)
    : QWidget(parent)
    , m_shownTranscript(shownTranscript)
    , m_transcriptSession(transcriptSession)
    , m_undoStack(undoStack)
    , m_sourcePicker(new QComboBox(this))
    , m_targetPicker(new QComboBox(this))
    , m_mergeButton(new QPushButton(QStringLiteral("Merge All"), this))
    , m_undoButton(new QPushButton(SymbolIcons::icon(QStringLiteral("arrow.uturn.backward")),
                                   QStringLiteral("Undo Speaker Edit"), this))
{
    // Must exist before it is connected as a receiver further down.
    m_refresh = new DeferredRefresh(this, refreshWhileShown(this, [this] { refresh(); }));
    auto *explanation = new QLabel(QStringLiteral("Replace every block using one speaker label with another. "
                                                  "Timestamps and transcript text stay unchanged."),
                                   this);
    explanation->setWordWrap(true);
    Style::apply(explanation, Style::TextStyle::caption, true);

    m_sourcePicker->setAccessibleName(QStringLiteral("Remove label"));
    m_targetPicker->setAccessibleName(QStringLiteral("Keep label"));
    // activated is emitted for the user's choices and not for setCurrentIndex(), so refresh() can
    // set the pickers without coming back here. The refresh is needed because the entries to keep
    // depend on the label to remove.
    connect(m_sourcePicker, &QComboBox::activated, this, [this](int index) {
        m_mergeSource = m_sourcePicker->itemData(index).toString();
        refresh();
    });
    connect(m_targetPicker, &QComboBox::activated, this, [this](int index) {
        m_mergeTarget = m_targetPicker->itemData(index).toString();
        refresh();
    });
    auto *form = new QFormLayout;
    form->setContentsMargins(0, 0, 0, 0);
    form->addRow(QStringLiteral("Remove label"), m_sourcePicker);
    form->addRow(QStringLiteral("Keep label"), m_targetPicker);

    connect(m_mergeButton, &QPushButton::clicked, this, &SpeakerMergeControls::confirmMerge);
    m_undoButton->setToolTip(QStringLiteral("Undo the last speaker edit (Ctrl+Z)"));
    followSpeakerUndo(*m_undoButton, m_undoStack, m_shownTranscript,
                      {QStringLiteral("Reassign Speaker"), QStringLiteral("Merge Speakers")});

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_mergeButton);
    buttons->addWidget(m_undoButton);
    buttons->addStretch(1);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, Style::Spacing::regular, 0, 0);
    column->setSpacing(Style::Spacing::relaxed);
    column->addWidget(explanation);
    column->addLayout(form);
    column->addLayout(buttons);

    connect(&m_shownTranscript, &ShownTranscriptController::transcriptChanged, m_refresh, &DeferredRefresh::request);
    refresh();
}

// Also ends each merge. With both picks empty, the pickers return to their first entry and the
// merge button is disabled.
void SpeakerMergeControls::clearChoice()
{
    m_mergeSource.clear();
    m_mergeTarget.clear();
    refresh();
}

// The picks are the state and the pickers only display them, so rebuilding the entries does not
// lose a choice.
void SpeakerMergeControls::refresh()
{
    const QStringList names = m_transcriptSession.visibleSpeakerNames();
    showChoices(*m_sourcePicker, names, m_mergeSource);
    QStringList targets = names;
    // A label cannot be merged into itself. With the names A, B and C and A to be removed, B and C
    // are left to keep.
    targets.removeAll(m_mergeSource);
    showChoices(*m_targetPicker, targets, m_mergeTarget);
    // The two can still be equal: with B kept, choosing B for removal takes it out of the second
    // picker, which goes blank, and the button stays off until one pick changes.
    m_mergeButton->setEnabled(!m_mergeSource.isEmpty() && !m_mergeTarget.isEmpty() && m_mergeSource != m_mergeTarget);
}

// Parses the whole body on each call, so it is used for the confirmation and not on each refresh.
// Blocks without a speaker count as an empty label, which a chosen source never equals.
qsizetype SpeakerMergeControls::mergeSourceBlockCount() const
{
    if (!m_shownTranscript.transcript())
        return 0;
    // The label written in the body counts, not the person's name the editor shows for a linked label.
    return std::ranges::count(TranscriptBlockParser::parse(m_shownTranscript.transcript()->body), m_mergeSource,
                              [](const TranscriptBlock &block) { return block.speaker.value_or(QString()); });
}

void SpeakerMergeControls::confirmMerge()
{
    // A copy of the picks and the count, so that what gets merged is what the question named, even
    // if the picks change while it is open.
    const PendingMerge pending{m_mergeSource, m_mergeTarget, mergeSourceBlockCount()};
    m_confirmation = makeAlert(QMessageBox::Warning, QStringLiteral("Merge speaker labels?"), this, QMessageBox::Cancel);
    // The alert deletes itself when closed, and m_confirmation, a QPointer, then becomes null by
    // itself.
    m_confirmation->setAttribute(Qt::WA_DeleteOnClose);
    setPlainInformativeText(*m_confirmation, QStringLiteral("Replace ")
                                                 + countedNoun(pending.blockCount, QStringLiteral("block"))
                                                 + QStringLiteral(" labeled ") + pending.source + QStringLiteral(" with ")
                                                 + pending.target + QStringLiteral("? Timestamps and text will not change."));
    QPushButton *mergeAll = m_confirmation->addButton(QStringLiteral("Merge All"), QMessageBox::DestructiveRole);
    // Tied to this one button: cancelling or closing the alert merges nothing and keeps both
    // picks.
    connect(mergeAll, &QPushButton::clicked, this, [this, pending] { merge(pending); });
    // Returns at once; the answer arrives later through the connection above.
    m_confirmation->open();
}

void SpeakerMergeControls::merge(const PendingMerge &pending)
{
    // The session gets the undo stack along with the labels, so that the merge can be undone from
    // there.
    m_transcriptSession.mergeSpeaker(pending.source, pending.target, &m_undoStack);
    clearChoice();
}
