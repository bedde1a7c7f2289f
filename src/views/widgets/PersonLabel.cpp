/*
 * Tests whether an organization is set, not whether its text is empty.
 */
#include "views/widgets/PersonLabel.h"

QString personLabel(const Person &person)
{
    if (person.organization)
        return person.name + QStringLiteral(" — ") + *person.organization;
    return person.name;
}
