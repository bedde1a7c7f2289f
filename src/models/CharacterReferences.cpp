/*
 * Replaces the character references in a text with the characters they stand for, going from left
 * to right once. At each "&" the next character picks the reader: "#" leads to the numeric one,
 * anything else to the name lookup. Both return the decoded characters with the index just after
 * the ";", or nothing when the text there is no reference. The main loop copies the stretches
 * between references unchanged, so a rejected "&" needs no handling of its own.
 */
#include "models/CharacterReferences.h"

#include "models/CharacterReferenceTable.h"
#include "models/TextLines.h"

#include <algorithm>
#include <optional>

namespace {

// Longer than any name HTML defines, so a long run of letters is given up early.
constexpr qsizetype longestName = 32;
constexpr char32_t lastCodePoint = 0x10FFFF;

struct Reference {
    // The characters it stands for, and where the text after its ";" starts.
    QString characters;
    qsizetype end = 0;
};

std::optional<Reference> namedReference(const QString &text, qsizetype nameStart)
{
    qsizetype nameEnd = nameStart;
    // Only ASCII letters and digits pass, so the conversion to Latin-1 below loses nothing and
    // compares byte for byte with the table.
    while (nameEnd < text.size() && nameEnd - nameStart <= longestName && text.at(nameEnd).unicode() < 0x80
           && text.at(nameEnd).isLetterOrNumber())
        ++nameEnd;
    if (nameEnd == nameStart || nameEnd >= text.size() || text.at(nameEnd) != QLatin1Char(';'))
        return std::nullopt;
    const QByteArray name = text.sliced(nameStart, nameEnd - nameStart).toLatin1();
    // This view points into `name`, which must stay alive and unchanged until the lookup is done.
    const std::string_view wanted(name.constData(), static_cast<std::size_t>(name.size()));
    const std::span<const NamedCharacterReference> table = namedCharacterReferences();
    // The binary search relies on the table's byte order. It yields the first name not less than
    // the wanted one, hence the check for equality after it.
    const auto found = std::ranges::lower_bound(table, wanted, {}, &NamedCharacterReference::name);
    if (found == table.end() || found->name != wanted)
        return std::nullopt;
    const qsizetype count = found->characters[1] ? 2 : 1;
    return Reference{QString::fromUcs4(found->characters, count), nameEnd + 1};
}

std::optional<Reference> numericReference(const QString &text, qsizetype hashIndex)
{
    qsizetype index = hashIndex + 1;
    const bool hexadecimal = index < text.size() && (text.at(index) == QLatin1Char('x') || text.at(index) == QLatin1Char('X'));
    if (hexadecimal)
        ++index;
    const qsizetype digitsStart = index;
    char32_t code = 0;
    bool inRange = true;
    for (; index < text.size(); ++index) {
        const char16_t character = text.at(index).unicode();
        int digit = -1;
        if (character >= u'0' && character <= u'9')
            digit = character - u'0';
        else if (hexadecimal && character >= u'a' && character <= u'f')
            digit = character - u'a' + 10;
        else if (hexadecimal && character >= u'A' && character <= u'F')
            digit = character - u'A' + 10;
        if (digit < 0)
            break;
        // Once out of range, digits are still consumed to reach the ";" but no longer added. The
        // code is thus at most 0x10FFFF before each multiplication, and the result fits 32 bits
        // however many digits follow.
        if (inRange)
            code = code * (hexadecimal ? 16 : 10) + static_cast<char32_t>(digit);
        inRange = inRange && code <= lastCodePoint;
    }
    // "&#;" and "&#x;" have no digits and stay as written.
    if (index == digitsStart || index >= text.size() || text.at(index) != QLatin1Char(';'))
        return std::nullopt;
    if (!inRange || code == 0 || QChar::isSurrogate(code))
        return std::nullopt;
    const char32_t character = numericReferenceCharacter(code);
    return Reference{QString::fromUcs4(&character, 1), index + 1};
}

// A decoded line break or control character would split a line or hide itself; a blank shows the gap.
QString shownCharacters(QString characters)
{
    std::ranges::replace_if(characters, [](QChar character) {
        return isNewlineCharacter(character) || character.category() == QChar::Other_Control;
    }, QLatin1Char(' '));
    return characters;
}

} // namespace

QString decodedCharacterReferences(const QString &text)
{
    qsizetype ampersand = text.indexOf(QLatin1Char('&'));
    if (ampersand < 0)
        return text;
    QString decoded;
    decoded.reserve(text.size());
    qsizetype copied = 0;
    for (; ampersand >= 0; ampersand = text.indexOf(QLatin1Char('&'), ampersand + 1)) {
        if (ampersand + 1 >= text.size())
            break;
        const std::optional<Reference> reference = text.at(ampersand + 1) == QLatin1Char('#')
            ? numericReference(text, ampersand + 1)
            : namedReference(text, ampersand + 1);
        // `copied` stays put, so this "&" goes out with the next stretch copied.
        if (!reference)
            continue;
        decoded += QStringView(text).sliced(copied, ampersand - copied);
        decoded += shownCharacters(reference->characters);
        copied = reference->end;
        // The loop's step adds one, so the search resumes right after the ";". In "&amp;lt;" the
        // end is 5, and the "&" just produced is never looked at again.
        ampersand = reference->end - 1;
    }
    decoded += QStringView(text).sliced(copied);
    return decoded;
}
