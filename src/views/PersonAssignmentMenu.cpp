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
    auto *menu = new QMenu(this);
    connect(menu, &QMenu::aboutToShow, this, &PersonAssignmentMenu::fillMenu);
    setMenu(menu);
}

void PersonAssignmentMenu::setSelectedPerson(const Person &person)
{
    m_selectedPerson = person;
    const QString label = personLabel(person);
    if (text() != label)
        setText(label);
    setAccessibleName(QStringLiteral("Assigned Person: ") + label);
}

void PersonAssignmentMenu::fillMenu()
{
    PersonMenuContent{
        m_sections(),
        m_selectedPerson,
        [this](const Person &person) { emit personChosen(person); },
        [this] { emit newPersonChosen(); },
    }
        .fill(*menu());
}
