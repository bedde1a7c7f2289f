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

// The character a numeric reference stands for: HTML reads 128 to 159 as the characters windows-1252 has at
// those bytes ("&#150;" is an en dash), and the five bytes it has none for as the control characters.
char32_t numericReferenceCharacter(char32_t code);
