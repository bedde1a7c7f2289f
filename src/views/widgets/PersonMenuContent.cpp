/*
 * Rebuilds a menu from the struct's values, with all people inside a single widget action that is
 * left out when no section has anyone. The callbacks are copied into the connections, so the
 * struct may be gone before the user picks.
 */
#include "views/widgets/PersonMenuContent.h"

#include "views/widgets/PersonMenuList.h"
#include "views/widgets/PersonSectionsModel.h"
#include "views/widgets/SymbolIcons.h"

#include <QMenu>
#include <QWidgetAction>

#include <algorithm>

void PersonMenuContent::fill(QMenu &menu) const
{
    menu.clear();
    if (std::ranges::any_of(sections, [](const PersonRankingSection &section) { return !section.people.isEmpty(); })) {
        // Owned by the menu, so the clear() of the next fill deletes it along with its list.
        auto *listed = new QWidgetAction(&menu);
        auto *people = new PersonSectionsModel(
            sections, checkedPerson ? std::optional(checkedPerson->id) : std::nullopt,
            SymbolIcons::icon(QStringLiteral("checkmark")), listed);
        auto *list = new PersonMenuList(*people, menu);
        QObject::connect(list, &PersonMenuList::personChosen, &menu, [select = select](const Person &person) { select(person); });
        listed->setDefaultWidget(list);
        menu.addAction(listed);
        // The people take the keyboard as the menu opens, as a menu's first item would.
        list->setFocus(Qt::PopupFocusReason);
    }
    menu.addSeparator();
    menu.addAction(SymbolIcons::icon(QStringLiteral("person.badge.plus")), QStringLiteral("New Person…"), &menu,
                   [create = create] { create(); });
}
