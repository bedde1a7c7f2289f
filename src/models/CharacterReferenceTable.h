#pragma once

#include <span>
#include <string_view>

// One HTML named character reference: its name without "&" and ";", and the one or two characters it stands
// for (the second 0 when there is one).
struct NamedCharacterReference {
    std::string_view name;
    char32_t characters[2];
};

// Every named reference of HTML, sorted by name in byte order.
std::span<const NamedCharacterReference> namedCharacterReferences();
