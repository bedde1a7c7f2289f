/*
 * Joins a tool button to a menu that is rebuilt on demand: the button's label follows
 * setSelectedPerson(), while the entries are produced by fillMenu() each time the menu is about to
 * show. Choices leave as signals, and the label stays as it is until the host calls
 * setSelectedPerson() again.
 */
#include "PersonAssignmentMenu.h"

#include "PersonLabel.h"
#include "SymbolIcons.h"

#include <QMenu>

PersonAssignmentMenu::PersonAssignmentMenu(SectionsProvider sections, QWidget *parent)
    : QToolButton(parent)
    , m_sections(std::move(sections))
{
    setPopupMode(QToolButton::InstantPopup);
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setIcon(SymbolIcons::icon(QStringLiteral("person.crop.circle.fill")));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *menu = new QMenu(this);
    connect(menu, &QMenu::aboutToShow, this, &PersonAssignmentMenu::fillMenu);
    setMenu(menu);
}

void PersonAssignmentMenu::setSelectedPerson(const Person &person)
{
    m_selectedPerson = person;
    const QString label = personLabel(person);
    // The style shortens a label wider than the button; the whole of it shows on hover.
    if (text() != label)
        setText(label);
    setToolTip(label);
    setAccessibleName(QStringLiteral("Assigned Person: ") + label);
}

QSize PersonAssignmentMenu::minimumSizeHint() const
{
    // Independent of the label's length: with a 16 pixel icon and characters averaging 7 pixels,
    // the minimum is 16 + 28 + 24 = 68.
    return {iconSize().width() + 4 * fontMetrics().averageCharWidth() + 24, QToolButton::minimumSizeHint().height()};
}

void PersonAssignmentMenu::fillMenu()
{
    // A temporary that takes the sections and the selected person as they are at this moment.
    PersonMenuContent{
        m_sections(),
        m_selectedPerson,
        [this](const Person &person) { emit personChosen(person); },
        [this] { emit newPersonChosen(); },
    }
        .fill(*menu());
}
