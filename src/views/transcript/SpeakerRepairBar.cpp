/*
 * Gives the selected turns another speaker, either by a label typed or picked into the field or by
 * a person from the catalogue. Changes of the transcript, the selection or the field request a
 * deferred refresh, which sets the summary and the enabled buttons from what the controllers hold
 * at that moment. The edits go to the session and people controllers together with the shared undo
 * stack; the bar changes no turn itself. Layout runs apart from this: a resize or a layout request
 * decides whether the buttons stand beside the field or below it.
 */
#include "views/transcript/SpeakerRepairBar.h"

#include "views/widgets/DeferredRefresh.h"
#include "views/widgets/FlowLayout.h"
#include "views/widgets/OutsideText.h"
#include "views/widgets/PersonEditorSheet.h"
#include "views/widgets/PersonMenuContent.h"
#include "views/widgets/SpeakerUndoButton.h"
#include "views/widgets/Style.h"
#include "views/widgets/SymbolIcons.h"
#include "workspace/CountedNoun.h"
#include "workspace/PeopleController.h"
#include "workspace/ShownTranscriptController.h"
#include "workspace/TranscriptSessionController.h"

#include <QEvent>
#include <QGridLayout>
#include <QResizeEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>

namespace {

// The menu starts empty and is filled by whoever connects to its aboutToShow. The button is its
// parent and so deletes it: setMenu() alone takes no ownership.
QToolButton *menuButton(const QString &title, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setText(title);
    button->setPopupMode(QToolButton::InstantPopup);
    button->setMenu(new QMenu(button));
    return button;
}

} // namespace

SpeakerRepairBar::SpeakerRepairBar(ShownTranscriptController &shownTranscript,
                                   TranscriptSessionController &transcriptSession, PeopleController &peopleCatalog,
                                   QUndoStack &undoStack, QWidget *parent)
    : RoundedPanel(&Style::windowBackground, Style::Radius::card, parent)
    , m_shownTranscript(shownTranscript)
    , m_transcriptSession(transcriptSession)
    , m_peopleCatalog(peopleCatalog)
    , m_undoStack(undoStack)
    , m_summaryIcon(new QLabel(this))
    , m_summary(new QLabel(this))
    , m_speakerField(new QLineEdit(this))
    , m_chooseExisting(menuButton(QStringLiteral("Choose Existing"), this))
    , m_assignPerson(menuButton(QStringLiteral("Assign Person"), this))
    , m_reassign(new QPushButton(QStringLiteral("Reassign"), this))
    , m_clear(new QPushButton(QStringLiteral("Clear"), this))
    , m_undo(new QToolButton(this))
{
    // Made before the connections below, which name it as their receiver.
    m_refresh = new DeferredRefresh(this, [this] { refresh(); });
    // It floats over the transcript: the window's own colour hides what scrolls under it.
    setOutline(Outline::control);
    const int iconSize = style()->pixelMetric(QStyle::PM_SmallIconSize);
    m_summaryIcon->setPixmap(SymbolIcons::icon(QStringLiteral("checkmark.square.fill")).pixmap(iconSize, iconSize));
    QFont summaryFont = Style::font(Style::TextStyle::caption);
    summaryFont.setWeight(QFont::DemiBold);
    m_summary->setFont(summaryFont);

    m_speakerField->setPlaceholderText(QStringLiteral("Existing or new speaker"));
    m_speakerField->setAccessibleName(QStringLiteral("Speaker for selected blocks"));
    // placeActions() counts the field at this minimum when it works out whether one row is enough.
    m_speakerField->setMinimumWidth(120);
    // textChanged is emitted for setText() too, so a name picked from the menu enables Reassign
    // just as typing does.
    connect(m_speakerField, &QLineEdit::textChanged, m_refresh, &DeferredRefresh::request);
    connect(m_speakerField, &QLineEdit::returnPressed, this, &SpeakerRepairBar::reassign);

    connect(m_chooseExisting->menu(), &QMenu::aboutToShow, this, &SpeakerRepairBar::fillChooseExistingMenu);
    connect(m_assignPerson->menu(), &QMenu::aboutToShow, this, &SpeakerRepairBar::fillAssignPersonMenu);
    connect(m_reassign, &QPushButton::clicked, this, &SpeakerRepairBar::reassign);
    // Drops the selection only; the refresh that follows the selection change empties the field.
    connect(m_clear, &QPushButton::clicked, &m_shownTranscript,
            &ShownTranscriptController::clearTranscriptBlockSelection);

    m_undo->setAutoRaise(true);
    m_undo->setIcon(SymbolIcons::icon(QStringLiteral("arrow.uturn.backward")));
    m_undo->setText(QStringLiteral("Undo"));
    m_undo->setAccessibleName(QStringLiteral("Undo"));
    m_undo->setToolTip(QStringLiteral("Undo the last speaker edit (Ctrl+Z)"));
    followSpeakerUndo(*m_undo, m_undoStack, m_shownTranscript,
                      {QStringLiteral("Reassign Speaker"), QStringLiteral("Merge Speakers"),
                       QStringLiteral("Assign Person"), QStringLiteral("Split Turn")});

    // The buttons share one container, so placeActions() can move them between the rows as a
    // single grid item.
    m_actions = new QWidget(this);
    // Below the field, in a narrow editor beside an inspector, the buttons wrap rather than lose their titles.
    auto *actions = new FlowLayout(m_actions, Style::Spacing::regular);
    for (QWidget *button : {static_cast<QWidget *>(m_chooseExisting), static_cast<QWidget *>(m_assignPerson),
                            static_cast<QWidget *>(m_reassign), static_cast<QWidget *>(m_clear),
                            static_cast<QWidget *>(m_undo)})
        actions->addWidget(button);
    m_layout = new QGridLayout(this);
    m_layout->setContentsMargins(Style::margins(Style::Spacing::relaxed));
    m_layout->setSpacing(Style::Spacing::regular);
    m_layout->addWidget(m_summaryIcon, 0, 0);
    m_layout->addWidget(m_summary, 0, 1);
    m_layout->addWidget(m_speakerField, 0, 2);
    m_layout->setColumnStretch(2, 1);
    m_layout->addWidget(m_actions, 0, 3);

    connect(&m_shownTranscript, &ShownTranscriptController::transcriptChanged, m_refresh, &DeferredRefresh::request);
    connect(&m_shownTranscript, &ShownTranscriptController::selectedTranscriptBlockIDsChanged, m_refresh,
            &DeferredRefresh::request);
    // The first state is set here and now rather than at the first signal.
    refresh();
}

bool SpeakerRepairBar::event(QEvent *event)
{
    // A button shown or hidden changes what one row needs, without any change of the bar's width.
    if (event->type() == QEvent::LayoutRequest)
        placeActions(width());
    return RoundedPanel::event(event);
}

void SpeakerRepairBar::resizeEvent(QResizeEvent *event)
{
    RoundedPanel::resizeEvent(event);
    placeActions(event->size().width());
}

// Runs on each resize and each layout request, and its own changes lead to further layout
// requests. It must therefore settle: once the minimum width and the row are right for the given
// width, a further call changes nothing.
void SpeakerRepairBar::placeActions(int width)
{
    // In a narrow window the buttons go below the field instead of being squeezed over one another; there they
    // wrap, and the bar grows by the lines they take.
    const QMargins margins = m_layout->contentsMargins();
    // Three gaps lie between the four columns of a single row. With margins of 12, gaps of 8, an
    // icon of 16, a summary of 100 and buttons of 400, say, the row needs 24 + 24 + 16 + 100 + 120
    // + 400 = 684: a bar 684 wide keeps one row, one 683 wide moves the buttons down.
    const int oneRowWidth = margins.left() + margins.right() + 3 * m_layout->horizontalSpacing()
        + m_summaryIcon->sizeHint().width() + m_summary->sizeHint().width() + m_speakerField->minimumWidth()
        + m_actions->sizeHint().width();
    const bool oneRow = width >= oneRowWidth;
    // Beside the field the buttons keep their row whole: the field gives way first, down to its least width.
    const int actionsWidth = oneRow ? m_actions->sizeHint().width() : 0;
    // Below the field the minimum goes back to 0; the one-row minimum left in place would keep the
    // buttons from becoming narrow enough to wrap.
    if (m_actions->minimumWidth() != actionsWidth)
        m_actions->setMinimumWidth(actionsWidth);
    const int row = oneRow ? 0 : 1;
    if (m_layout->indexOf(m_actions) >= 0) {
        int currentRow = 0, column = 0, rowSpan = 0, columnSpan = 0;
        m_layout->getItemPosition(m_layout->indexOf(m_actions), &currentRow, &column, &rowSpan, &columnSpan);
        // Without this return, each layout request would take the container out and add it again,
        // which asks for yet another layout.
        if (currentRow == row)
            return;
        // Only the grid's item goes: the container stays a child of the bar and keeps its buttons
        // and their state.
        m_layout->removeWidget(m_actions);
    }
    // In row 1 the container spans columns 0 to 2, under the icon, the summary and the field, and
    // column 3 is left empty.
    if (oneRow)
        m_layout->addWidget(m_actions, 0, 3);
    else
        m_layout->addWidget(m_actions, 1, 0, 1, 3);
}

// Clearing the field emits textChanged and so requests one more refresh; that one finds the field
// empty and the chain ends.
void SpeakerRepairBar::refresh()
{
    const qsizetype selected = m_shownTranscript.selectedTranscriptBlockIDs().size();
    // The frame hides the bar while nothing is selected; what was typed for the last selection goes with it.
    if (selected == 0 && !m_speakerField->text().isEmpty())
        m_speakerField->clear();
    m_summary->setText(countedNoun(selected, QStringLiteral("turn")) + QStringLiteral(" selected."));
    m_chooseExisting->setEnabled(!m_transcriptSession.visibleSpeakerNames().isEmpty());
    m_reassign->setEnabled(canReassign());
}

// Shared by the button's state and by reassign(), so both follow one rule: a field holding only
// spaces counts as empty.
bool SpeakerRepairBar::canReassign() const
{
    return !m_shownTranscript.selectedTranscriptBlockIDs().isEmpty() && !m_speakerField->text().trimmed().isEmpty();
}

void SpeakerRepairBar::reassign()
{
    // Return in the field arrives here even while the button is disabled, and the button's state
    // may lag behind until the deferred refresh has run.
    if (!canReassign())
        return;
    // As typed: the view model trims it and says when it is refused.
    m_transcriptSession.reassignSelectedTranscriptBlocks(m_speakerField->text(), &m_undoStack);
}

void SpeakerRepairBar::fillChooseExistingMenu()
{
    QMenu &menu = *m_chooseExisting->menu();
    // Names may have changed since the last opening, so the list is built anew. The menu shows
    // each name with its ampersands escaped, as a single one would mark a shortcut letter, while
    // the action captures the plain name for the field.
    menu.clear();
    // Picking only fills the field: the user confirms, and may edit the label first.
    for (const QString &name : m_transcriptSession.visibleSpeakerNames())
        menu.addAction(literalAmpersands(name), this, [this, name] { m_speakerField->setText(name); });
}

// Unlike a picked name, a picked person is applied at once, by id and undoably, without passing
// through the field.
void SpeakerRepairBar::fillAssignPersonMenu()
{
    PersonMenuContent{
        m_peopleCatalog.personPickerSections(QString()),
        std::nullopt,
        [this](const Person &person) { m_peopleCatalog.reassignSelectedTranscriptBlocks(person.id, &m_undoStack); },
        [this] { openNewPersonSheet(); },
    }
        .fill(*m_assignPerson->menu());
}

// Typed text wins; otherwise the label is suggested that the selected turns share. If turns 4 and
// 7 are both "Speaker 1", that is the suggestion; if 7 is "Speaker 2", there is none. A turn
// without a speaker is passed over and does not spoil the match.
QString SpeakerRepairBar::suggestedNewPersonName() const
{
    if (const QString typed = m_speakerField->text().trimmed(); !typed.isEmpty())
        return typed;
    // The turns as the editor numbers them: a passage typed away keeps its place there, not in the body read anew.
    const QList<TranscriptBlock> blocks = m_transcriptSession.shownBodyBlocks();
    const QSet<int> &selected = m_shownTranscript.selectedTranscriptBlockIDs();
    QSet<QString> speakers;
    for (const TranscriptBlock &block : blocks) {
        if (selected.contains(static_cast<int>(block.id)) && block.speaker)
            speakers.insert(*block.speaker);
    }
    // The set holds each label once, so a size of 1 means that all selected turns with a speaker
    // agree.
    return speakers.size() == 1 ? *speakers.cbegin() : QString();
}

void SpeakerRepairBar::openNewPersonSheet()
{
    m_newPersonSheet = new PersonEditorSheet(
        {QStringLiteral("New Person"),
         QStringLiteral("Create a reusable local identity and assign the selected transcript blocks."),
         QStringLiteral("Create and Assign")},
        suggestedNewPersonName(), QString(), this);
    // Each opening makes a new sheet, so a closed one has to delete itself or it would stay a
    // child of the bar.
    m_newPersonSheet->setAttribute(Qt::WA_DeleteOnClose);
    connect(m_newPersonSheet, &PersonEditorSheet::saveRequested, this, &SpeakerRepairBar::createAndAssign);
    // The answer comes later through saveRequested, not as a result of open().
    m_newPersonSheet->open();
}

void SpeakerRepairBar::createAndAssign(const QString &name, const std::optional<QString> &organization)
{
    const std::optional<Person> created = m_peopleCatalog.createPerson(name, organization);
    // Nothing is assigned, and the sheet is not accepted, so the user can correct the entry and
    // save again.
    if (!created)
        return;
    // The assignment applies to the turns selected now, at saving, not to those selected when the
    // sheet opened. It alone is given the undo stack; createPerson() is not.
    m_peopleCatalog.reassignSelectedTranscriptBlocks(created->id, &m_undoStack);
    if (m_newPersonSheet)
        m_newPersonSheet->accept();
}
