#include "views/widgets/PersonMenuContent.h"

#include "views/widgets/OutsideText.h"
#include "views/widgets/PersonLabel.h"
#include "views/widgets/SymbolIcons.h"

#include <QMenu>

void PersonMenuContent::fill(QMenu &menu) const
{
    menu.clear();
    for (const PersonRankingSection &section : sections) {
        menu.addSection(section.title.value_or(QStringLiteral("People")));
        for (const Person &person : section.people) {
            QAction *item = menu.addAction(literalAmpersands(personLabel(person)), &menu, [select = select, person] { select(person); });
            if (checkedPerson && checkedPerson->id == person.id)
                item->setIcon(SymbolIcons::icon(QStringLiteral("checkmark")));
        }
    }
    menu.addSeparator();
    menu.addAction(SymbolIcons::icon(QStringLiteral("person.badge.plus")), QStringLiteral("New Person…"), &menu,
                   [create = create] { create(); });
}
