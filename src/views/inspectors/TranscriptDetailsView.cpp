/*
 * Builds the speakers panel as a scrolling column and keeps it in step with the transcript and the
 * people catalog. Change signals from two controllers go to m_refresh, whose callback runs
 * refresh(), which decides which parts are visible and what the warning says. The name list and
 * the merge controls are given the controllers themselves, so refresh() shows or hides them but
 * passes them no data. Folding of the merge section is separate state, held in m_isMergeExpanded
 * and changed through setMergeExpanded().
 */
#include "views/inspectors/TranscriptDetailsView.h"

#include "views/inspectors/SpeakerIdentityList.h"
#include "views/inspectors/SpeakerMergeControls.h"
#include "views/widgets/BareLayouts.h"
#include "views/widgets/DeferredRefresh.h"
#include "views/widgets/RefreshWhileShown.h"
#include "views/widgets/Style.h"
#include "views/widgets/SymbolIcons.h"
#include "workspace/PeopleController.h"
#include "workspace/ShownTranscriptController.h"
#include "workspace/TranscriptSessionController.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

TranscriptDetailsView::TranscriptDetailsView(ShownTranscriptController &shownTranscript,
                                             TranscriptSessionController &transcriptSession,
                                             PeopleController &peopleCatalog, QUndoStack &undoStack, QWidget *parent)
    : QWidget(parent)
    , m_shownTranscript(shownTranscript)
    , m_transcriptSession(transcriptSession)
    , m_peopleCatalog(peopleCatalog)
    , m_undoStack(undoStack)
{
    // Must exist before the connections at the end of the constructor, which use it as their
    // receiver.
    m_refresh = new DeferredRefresh(this, refreshWhileShown(this, [this] { refresh(); }));
    // Has no parent yet: setWidget() further down hands it to the scroll area, which then owns it
    // and everything built inside it.
    auto *content = new QWidget;
    content->setBackgroundRole(QPalette::Window);

    auto *title = new QLabel(QStringLiteral("Speakers"), content);
    QFont titleFont = Style::font(Style::TextStyle::title2);
    titleFont.setWeight(QFont::DemiBold);
    title->setFont(titleFont);

    m_identityList = new SpeakerIdentityList(m_shownTranscript, m_transcriptSession, m_peopleCatalog, content);

    m_warning = new QWidget(content);
    auto *warningIcon = new QLabel(m_warning);
    const int iconSize = style()->pixelMetric(QStyle::PM_SmallIconSize);
    warningIcon->setPixmap(SymbolIcons::icon(QStringLiteral("exclamationmark.triangle.fill"), Style::warning(palette()))
                               .pixmap(iconSize, iconSize));
    // Keeps the icon beside the first line when the text wraps or holds several warnings.
    warningIcon->setAlignment(Qt::AlignTop);
    m_warningText = new QLabel(m_warning);
    m_warningText->setWordWrap(true);
    // Markup characters in a warning show as typed, and the line breaks that refresh() puts
    // between warnings stay line breaks.
    m_warningText->setTextFormat(Qt::PlainText);
    m_warningText->setAccessibleName(QStringLiteral("Person assignment error"));
    Style::apply(m_warningText, Style::TextStyle::caption);
    Style::makeWarning(m_warningText);
    auto *warningRow = new QHBoxLayout(m_warning);
    warningRow->setContentsMargins(0, 0, 0, 0);
    warningRow->addWidget(warningIcon);
    warningRow->addWidget(m_warningText, 1);

    m_mergeGroup = new QWidget(content);
    // A child of the merge group, so the line disappears together with the section when there is
    // nothing to merge.
    auto *divider = new QFrame(m_mergeGroup);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);
    m_mergeDisclosure = new QToolButton(m_mergeGroup);
    m_mergeDisclosure->setAutoRaise(true);
    m_mergeDisclosure->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_mergeDisclosure->setIcon(SymbolIcons::icon(QStringLiteral("person.2.badge.minus")));
    m_mergeDisclosure->setText(QStringLiteral("Merge Speakers"));
    m_mergeDisclosure->setFont(Style::font(Style::TextStyle::headline));
    // The button is not checkable; the flag alone says whether the section is open, so the arrow
    // and the title can both toggle it without drifting apart.
    connect(m_mergeDisclosure, &QToolButton::clicked, this, [this] { setMergeExpanded(!m_isMergeExpanded); });
    auto *disclosureRow = new QHBoxLayout;
    m_mergeArrow = new QToolButton(m_mergeGroup);
    m_mergeArrow->setAutoRaise(true);
    m_mergeArrow->setArrowType(Qt::RightArrow);
    m_mergeArrow->setFocusPolicy(Qt::NoFocus);
    // The arrow and the title are one disclosure: the keyboard stops at the title alone.
    m_mergeArrow->setFocusProxy(m_mergeDisclosure);
    m_mergeArrow->setAccessibleName(QStringLiteral("Merge Speakers"));
    connect(m_mergeArrow, &QToolButton::clicked, this, [this] { setMergeExpanded(!m_isMergeExpanded); });
    disclosureRow->addWidget(m_mergeArrow);
    disclosureRow->addWidget(m_mergeDisclosure);
    disclosureRow->addStretch(1);
    m_mergeControls = new SpeakerMergeControls(m_shownTranscript, m_transcriptSession, m_undoStack, m_mergeGroup);
    // The constructor does not call setMergeExpanded(), so the hidden controls, the right-pointing
    // arrow and the flag's initial false have to agree here.
    m_mergeControls->hide();
    auto *mergeColumn = bareColumn(m_mergeGroup, Style::Spacing::block);
    mergeColumn->addWidget(divider);
    mergeColumn->addLayout(disclosureRow);
    mergeColumn->addWidget(m_mergeControls);

    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(Style::margins(Style::Spacing::section));
    column->setSpacing(Style::Spacing::block);
    column->addWidget(title);
    column->addWidget(m_identityList);
    column->addWidget(m_warning);
    column->addWidget(m_mergeGroup);
    column->addStretch(1);

    auto *scroll = new QScrollArea(this);
    // The content follows the width of the viewport, which lets the warning wrap. With the
    // horizontal bar off, anything wider would be cut off.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(content);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);

    connect(&m_shownTranscript, &ShownTranscriptController::transcriptChanged, m_refresh, &DeferredRefresh::request);
    connect(&m_peopleCatalog, &PeopleController::peopleChanged, m_refresh, &DeferredRefresh::request);
    // Fills the panel once without waiting for a signal. It comes last because refresh() uses the
    // widgets made above.
    refresh();
}

void TranscriptDetailsView::clearMergeChoice()
{
    m_mergeControls->clearChoice();
}

// Folding hides the merge controls without clearing the choice in them; clearMergeChoice() does
// that separately.
void TranscriptDetailsView::collapseMergeSection()
{
    setMergeExpanded(false);
}

// Changes the flag, the arrow and the controls together. While the whole group is hidden,
// expanding only records the wish: the controls appear once the group is shown again.
void TranscriptDetailsView::setMergeExpanded(bool expanded)
{
    m_isMergeExpanded = expanded;
    m_mergeArrow->setArrowType(expanded ? Qt::DownArrow : Qt::RightArrow);
    m_mergeControls->setVisible(expanded);
}

// Sets visibility and the warning text from the current state of the controllers, so it can run
// any number of times. It leaves the folded state alone: a section that was open when its group
// was hidden is open when the group returns.
void TranscriptDetailsView::refresh()
{
    m_identityList->setVisible(!m_transcriptSession.speakerNameEntries().isEmpty());
    // Reads the people catalog to find the links that lead nowhere.
    const QStringList warnings = m_peopleCatalog.personReferenceWarnings();
    // Two warnings become two lines of one label. With none the text is empty and the whole row is
    // hidden, so the icon does not stand alone.
    m_warningText->setText(warnings.join(QLatin1Char('\n')));
    m_warning->setVisible(!warnings.isEmpty());
    // A merge needs two different speakers: with one visible name the section is hidden, with two
    // it appears.
    m_mergeGroup->setVisible(m_transcriptSession.visibleSpeakerNames().size() >= 2);
}
