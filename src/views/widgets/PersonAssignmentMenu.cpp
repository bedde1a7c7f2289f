#include "views/widgets/PersonAssignmentMenu.h"

#include "views/widgets/ElidedText.h"
#include "views/widgets/OutsideText.h"
#include "views/widgets/PersonLabel.h"
#include "views/widgets/SymbolIcons.h"

#include <QMenu>

#include <algorithm>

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
    m_label = personLabel(person);
    // The whole label shows on hover.
    setToolTip(plainToolTip(m_label));
    setAccessibleName(QStringLiteral("Assigned Person: ") + m_label);
    elideLabel();
}

void PersonAssignmentMenu::resizeEvent(QResizeEvent *event)
{
    QToolButton::resizeEvent(event);
    elideLabel();
}

void PersonAssignmentMenu::elideLabel()
{
    // What the button asks for beyond its text (symbol, menu arrow, margins), found from its own size hint,
    // so that the whole label shows wherever the button has the room for it.
    const int chrome = QToolButton::sizeHint().width() - fontMetrics().size(Qt::TextShowMnemonic, text()).width();
    const QString shown = ElidedText::fitted(m_label, font(), std::max(width() - chrome, 0));
    if (text() != literalAmpersands(shown))
        setText(literalAmpersands(shown));
}

QSize PersonAssignmentMenu::minimumSizeHint() const
{
    return {iconSize().width() + 4 * fontMetrics().averageCharWidth() + 24, QToolButton::minimumSizeHint().height()};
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
