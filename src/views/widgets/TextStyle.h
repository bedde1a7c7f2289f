#pragma once

// The named text styles apart from the fonts Style.h makes of them: a widget that takes a style as an argument
// does not build again when a colour or a font changes.
namespace Style {

// The text styles the design names, from the largest to the smallest.
enum class TextStyle { title, title2, title3, headline, body, callout, subheadline, caption, caption2 };

} // namespace Style
