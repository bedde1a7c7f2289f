#pragma once

#include "models/Person.h"

#include <QString>

// How a view names a person: the name, and " — " with the organization when there is one.
QString personLabel(const Person &person);
