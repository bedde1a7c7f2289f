/*
 * Offers the person filter of an archive search as a button with a popup list. The chosen id lives
 * in the search controller: picking a row writes it there, and the controller's change signal then
 * brings the button's label up to date, as a change of the people does. The rows are worked out
 * when the popover opens, when the find text is edited, and when either signal arrives while the
 * popover is visible.
 */
#include "views/archive/ArchivePersonFilter.h"

#include "views/widgets/OutsideText.h"
#include "views/widgets/PersonChoiceModel.h"
#include "views/widgets/PersonLabel.h"
#include "views/widgets/Style.h"
#include "views/widgets/SymbolIcons.h"
#include "workspace/ArchiveSearchController.h"
#include "workspace/PeopleController.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace {

// The checkmark of the chosen row stands at the row's end, after the title.
class FilterRowDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        option->decorationPosition = QStyleOptionViewItem::Right;
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // A base hint of 100 by 18 becomes 116 by 30. The list's height in showRows follows from
        // this hint.
        return QStyledItemDelegate::sizeHint(option, index) + QSize(16, 12);
    }
};

// Empty both when no person is chosen and when the chosen id is not among the people; showFilter
// then names "All People".
std::optional<Person> selectedPerson(const ArchiveSearchController &search, const PeopleController &people)
{
    const std::optional<QUuid> &id = search.archiveSearchPersonID();
    if (!id)
        return std::nullopt;
    for (const Person &person : people.people()) {
        if (person.id == *id)
            return person;
    }
    return std::nullopt;
}

} // namespace

// The popover is a window of its own because of its popup flag, yet it is a child of the filter
// and is deleted with it.
ArchivePersonFilter::ArchivePersonFilter(ArchiveSearchController &search, PeopleController &people, QWidget *parent)
    : QWidget(parent)
    , m_search(search)
    , m_people(people)
    , m_button(new QPushButton(SymbolIcons::icon(QStringLiteral("person.crop.circle")), QString()))
    , m_popover(new QFrame(this, Qt::Popup))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_button);
    m_button->setToolTip(QStringLiteral("Filter the archive by a stable Person identity"));
    connect(m_button, &QPushButton::clicked, this, &ArchivePersonFilter::togglePopover);
    buildPopover();

    connect(&m_search, &ArchiveSearchController::archiveSearchPersonIDChanged, this, &ArchivePersonFilter::showFilter);
    connect(&m_people, &PeopleController::peopleChanged, this, &ArchivePersonFilter::showFilter);
    // No signal has arrived yet, so the button gets its first label here.
    showFilter();
}

bool ArchivePersonFilter::isPresented() const
{
    return m_popover->isVisible();
}

void ArchivePersonFilter::buildPopover()
{
    // A click outside closes the popover and goes no further, so a click on the button closes it too.
    m_popover->setAttribute(Qt::WA_NoMouseReplay);
    m_popover->setFrameShape(QFrame::StyledPanel);
    m_popover->setFixedWidth(320);
    auto *column = new QVBoxLayout(m_popover);
    column->setContentsMargins(Style::margins(Style::Spacing::wide));
    column->setSpacing(Style::Spacing::relaxed);

    auto *title = new QLabel(QStringLiteral("Filter by Person"));
    Style::apply(title, Style::TextStyle::headline);
    column->addWidget(title);

    m_find = new QLineEdit;
    m_find->setPlaceholderText(QStringLiteral("Find by name or organization"));
    m_find->setAccessibleName(QStringLiteral("Find People by name or organization"));
    // textEdited reports typing only, not text set by code. The find text is not cleared on
    // closing, so the next opening lists by it again.
    connect(m_find, &QLineEdit::textEdited, this, &ArchivePersonFilter::showRows);
    column->addWidget(m_find);

    m_rows = new QListView;
    // A view does not own its model or its delegate, so both are made children of the list to be
    // deleted with it.
    m_rowsModel = new PersonChoiceModel(QStringLiteral("All People"), m_rows);
    m_rows->setModel(m_rowsModel);
    m_rows->setItemDelegate(new FilterRowDelegate(m_rows));
    m_rows->setFrameShape(QFrame::NoFrame);
    m_rows->setSpacing(Style::Spacing::hairline);
    // The view may measure one row for all of them, which keeps a long list quick to lay out. The
    // height worked out in showRows rests on the same rule.
    m_rows->setUniformItemSizes(true);
    m_rows->setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(m_rows, &QListView::clicked, this, &ArchivePersonFilter::choose);
    connect(m_rows, &QListView::activated, this, &ArchivePersonFilter::choose);
    column->addWidget(m_rows);

    m_noMatch = new QLabel(QStringLiteral("No People match that name or organization."));
    Style::apply(m_noMatch, Style::TextStyle::caption, true);
    m_noMatch->setContentsMargins(Style::margins(0, Style::Spacing::regular));
    column->addWidget(m_noMatch);
}

void ArchivePersonFilter::togglePopover()
{
    if (m_popover->isVisible()) {
        m_popover->hide();
        return;
    }
    // The rows come first: they settle the list's height and whether the no-match line shows, and
    // adjustSize measures both.
    showRows();
    m_popover->adjustSize();
    // Under the button, from its left edge; where that would run past the window's right edge, it opens
    // leftwards from the button's right edge instead, so it stays over the window it belongs to.
    QPoint at = m_button->mapToGlobal(QPoint(0, m_button->height()));
    // With the window's right edge at 1000, a button from 800 to 920 and a popover 320 wide,
    // opening rightwards would reach 1120, so the popover starts at 920 - 320 = 600.
    const int windowRight = m_button->window()->mapToGlobal(QPoint(m_button->window()->width(), 0)).x();
    if (at.x() + m_popover->width() > windowRight)
        at.setX(m_button->mapToGlobal(QPoint(m_button->width(), 0)).x() - m_popover->width());
    m_popover->move(at);
    m_popover->show();
    m_find->setFocus(Qt::PopupFocusReason);
}

void ArchivePersonFilter::choose(const QModelIndex &row)
{
    // The id is copied out before the search is updated, since the update can relist the rows
    // while the popover is still visible. A row without an id clears the filter.
    const QVariant id = row.data(PersonChoiceModel::personIDRole);
    // The search runs again before the popover closes.
    m_search.updateArchiveSearchPersonID(id.isNull() ? std::nullopt : std::optional<QUuid>(id.toUuid()));
    m_popover->hide();
}

void ArchivePersonFilter::showFilter()
{
    const std::optional<Person> person = selectedPerson(m_search, m_people);
    const QString label = person ? personLabel(*person) : QStringLiteral("All People");
    // A button takes an ampersand in its text as a shortcut mark, hence the converted label. The
    // comparison uses the converted form too, because text() gives back what was set. The
    // accessible name takes the label as it is.
    if (m_button->text() != literalAmpersands(label))
        m_button->setText(literalAmpersands(label));
    m_button->setAccessibleName(QStringLiteral("Person filter: ") + label);
    // Opening the popover lists the rows anew.
    if (m_popover->isVisible())
        showRows();
}

void ArchivePersonFilter::showRows()
{
    const ListedPeople people = m_people.peopleFinding(m_find->text());
    m_rowsModel->setPeople(people);
    // The mark is set after the people, so that the chosen person is looked up among the new rows.
    m_rowsModel->setChosen(m_search.archiveSearchPersonID(),
                           SymbolIcons::icon(QStringLiteral("checkmark"), Style::accent(palette())));
    // With an empty find field an empty catalog shows just "All People", without the message.
    m_noMatch->setVisible(people.isEmpty() && !m_find->text().isEmpty());
    // As tall as its rows, up to the most the popover gives the list.
    const int rowHeight = m_rows->sizeHintForRow(0) + 2 * m_rows->spacing();
    // One more than the people, for the "All People" row.
    const qsizetype rows = people.size() + 1;
    // At 34 pixels a row and no frame, 3 people take 4 * 34 = 136, while 20 people would take 714
    // and get 260, and the list scrolls. The product is a qsizetype and is capped before it is
    // narrowed to int.
    m_rows->setFixedHeight(static_cast<int>(std::min<qsizetype>(260, rowHeight * rows + 2 * m_rows->frameWidth())));
}
