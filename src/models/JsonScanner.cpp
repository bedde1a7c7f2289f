/*
 * Moves one cursor, `m_position`, forward over text that it does not own. A caller enters an
 * object, then alternates `nextKey` with reading, entering or skipping that member's value;
 * `m_entered` holds one flag per open object and tells `nextKey` whether a comma is due.
 * `skipValue` walks nested values with a stack of its own instead of recursion, so depth costs no
 * call stack. Strings are handled in two passes: `skipString` validates and finds the end, and
 * `decodeString` relies on that and checks nothing again. A failure sets `m_failed`, after which
 * `peek` answers 0, a character that no caller accepts.
 */
#include "JsonScanner.h"

#include <QChar>

#include <array>

namespace {

bool isWhiteSpace(char character)
{
    return character == ' ' || character == '\t' || character == '\n' || character == '\r';
}

// The bytes that end a run of plain characters inside a string: the quote, the backslash, and every byte of a
// multi-byte UTF-8 sequence, which has to be checked. Most of a large text is such runs.
constexpr std::array<bool, 256> stringStops = [] {
    // Control characters are not marked, so they pass as plain characters.
    std::array<bool, 256> stops{};
    stops['"'] = true;
    stops['\\'] = true;
    for (int byte = 0x80; byte < 0x100; ++byte)
        stops[byte] = true;
    return stops;
}();

// The length of the well-formed UTF-8 sequence that starts with the byte at `at` (0x80 or above), or 0 for
// an overlong form, a surrogate, a code point beyond U+10FFFF or a cut-off sequence.
int utf8SequenceLength(const unsigned char *at, const unsigned char *end)
{
    const unsigned char lead = *at;
    int length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    // C0 and C1 could only start overlong forms, and F5 and above would exceed U+10FFFF, so both
    // fall through to 0.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // Only the second byte has a range that depends on the lead. E0 80 would be overlong and
        // ED A0 would start a surrogate; likewise F0 needs at least 90 to reach U+10000, and F4 at
        // most 8F to stay within U+10FFFF.
        if (lead == 0xE0)
            low = 0xA0;
        else if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F;
    } else {
        return 0;
    }
    // The length test must come first, since it keeps `at[1]` and the loop below inside the text.
    if (end - at < length || at[1] < low || at[1] > high)
        return 0;
    for (int index = 2; index < length; ++index) {
        if (at[index] < 0x80 || at[index] > 0xBF)
            return 0;
    }
    return length;
}

int hexDigitValue(unsigned char digit)
{
    if (digit >= '0' && digit <= '9')
        return digit - '0';
    if (digit >= 'a' && digit <= 'f')
        return digit - 'a' + 10;
    if (digit >= 'A' && digit <= 'F')
        return digit - 'A' + 10;
    return -1;
}

bool isDigit(QByteArrayView text, qsizetype at)
{
    // False past the end, so callers can loop on it without a bounds check of their own.
    return at < text.size() && text[at] >= '0' && text[at] <= '9';
}

} // namespace

JsonScanner::JsonScanner(QByteArrayView text)
    : m_text(text)
{
    // Offsets still count from the start of the text, so the first value after the mark begins at
    // 3 or later.
    if (m_text.startsWith("\xEF\xBB\xBF"))
        m_position = 3;
}

bool JsonScanner::fail()
{
    // The false result lets callers write `return fail();`.
    m_failed = true;
    return false;
}

void JsonScanner::skipWhiteSpace()
{
    while (m_position < m_text.size() && isWhiteSpace(m_text[m_position]))
        ++m_position;
}

char JsonScanner::peek()
{
    skipWhiteSpace();
    if (m_failed || m_position >= m_text.size())
        return 0;
    return m_text[m_position];
}

bool JsonScanner::atEnd()
{
    skipWhiteSpace();
    // An object that has been entered but not read to its closing brace keeps this false, even
    // with no text left.
    return !m_failed && m_entered.isEmpty() && m_position == m_text.size();
}

bool JsonScanner::enterObject()
{
    // Not a failure: the cursor has passed only white space, so the caller can still read or skip
    // the value as something else.
    if (peek() != '{')
        return false;
    if (m_entered.size() >= nestingLimit)
        return fail();
    ++m_position;
    // True means that the first member is still to come, so no comma is expected before it.
    m_entered.append(true);
    return true;
}

std::optional<QString> JsonScanner::nextKey()
{
    if (m_failed || m_entered.isEmpty())
        return std::nullopt;
    const char next = peek();
    // Tested before the comma, so {} ends at once. In {"a":1,} the comma is consumed below, and
    // the brace then fails as a key.
    if (next == '}') {
        ++m_position;
        m_entered.removeLast();
        return std::nullopt;
    }
    if (!m_entered.last()) {
        if (next != ',') {
            fail();
            return std::nullopt;
        }
        ++m_position;
    }
    // Cleared before the value is read, so that after a nested object has been entered and left,
    // the outer one expects a comma or its end.
    m_entered.last() = false;
    std::optional<QString> key = readString();
    if (!key || peek() != ':') {
        fail();
        return std::nullopt;
    }
    ++m_position;
    return key;
}

std::optional<QString> JsonScanner::readString()
{
    // A value of another type is not a failure and stays unread; a malformed string is one, set by
    // `skipString`.
    if (peek() != '"')
        return std::nullopt;
    const qsizetype begin = m_position;
    bool escaped = false;
    if (!skipString(escaped))
        return std::nullopt;
    return decodeString(JsonSpan{begin, m_position}, escaped);
}

bool JsonScanner::skipString(bool &escaped)
{
    const auto *data = reinterpret_cast<const unsigned char *>(m_text.data());
    const unsigned char *const end = data + m_text.size();
    // The cursor must be on the opening quote, which is stepped over here. It moves on only when
    // the closing quote is found.
    const unsigned char *at = data + m_position + 1;
    escaped = false;
    for (;;) {
        while (at < end && !stringStops[*at])
            ++at;
        if (at >= end)
            return fail();
        if (*at == '"') {
            m_position = at + 1 - data;
            return true;
        }
        if (*at == '\\') {
            escaped = true;
            if (end - at < 2)
                return fail();
            if (at[1] == 'u') {
                if (end - at < 6)
                    return fail();
                // Checked here because `decodeString` shifts the digit values in without looking
                // for -1.
                for (int index = 2; index < 6; ++index) {
                    if (hexDigitValue(at[index]) < 0)
                        return fail();
                }
                at += 6;
            } else if (at[1] >= 0x80) {
                return fail();
            } else {
                // Both bytes are passed together, so an escaped quote does not end the string and
                // the second of two backslashes does not start a new escape.
                at += 2;
            }
            continue;
        }
        const int length = utf8SequenceLength(at, end);
        if (length == 0)
            return fail();
        at += length;
    }
}

QString JsonScanner::decodeString(JsonSpan span, bool escaped) const
{
    // The span includes both quotes: "abc" spans 5 bytes and has 3 to decode.
    const char *const begin = m_text.data() + span.begin + 1;
    const qsizetype length = span.size() - 2;
    if (!escaped)
        return QString::fromUtf8(begin, length);

    // Every byte, escape or UTF-8 sequence gives at most one UTF-16 unit per byte it takes.
    QString decoded(length, Qt::Uninitialized);
    char16_t *const first = reinterpret_cast<char16_t *>(decoded.data());
    char16_t *out = first;
    const auto *at = reinterpret_cast<const unsigned char *>(begin);
    const unsigned char *const end = at + length;
    while (at < end) {
        const unsigned char byte = *at;
        if (byte == '\\') {
            const unsigned char escape = at[1];
            at += 2;
            switch (escape) {
            case 'b': *out++ = u'\b'; break;
            case 'f': *out++ = u'\f'; break;
            case 'n': *out++ = u'\n'; break;
            case 'r': *out++ = u'\r'; break;
            case 't': *out++ = u'\t'; break;
            case 'u': {
                // Each escape is one UTF-16 unit, so a pair of escapes makes a surrogate pair.
                char16_t unit = 0;
                for (int index = 0; index < 4; ++index)
                    unit = static_cast<char16_t>(unit << 4 | hexDigitValue(at[index]));
                at += 4;
                *out++ = unit;
                break;
            }
            // The quote, the backslash, the slash, and any other character that stands for itself.
            default: *out++ = escape; break;
            }
        } else if (byte < 0x80) {
            *out++ = byte;
            ++at;
        } else {
            // skipString has checked the sequence.
            const int length = byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
            // The mask keeps the payload bits of the lead byte: 0x1F, 0x0F or 0x07 for lengths 2,
            // 3 and 4. For E2 82 AC the value goes 2, 0x82, 0x20AC.
            char32_t codePoint = byte & (0x7F >> length);
            for (int index = 1; index < length; ++index)
                codePoint = codePoint << 6 | (at[index] & 0x3F);
            at += length;
            if (QChar::requiresSurrogates(codePoint)) {
                *out++ = QChar::highSurrogate(codePoint);
                *out++ = QChar::lowSurrogate(codePoint);
            } else {
                *out++ = static_cast<char16_t>(codePoint);
            }
        }
    }
    decoded.truncate(out - first);
    return decoded;
}

bool JsonScanner::skipNumber()
{
    // A local offset, so a malformed number leaves the cursor at its start.
    qsizetype at = m_position;
    if (at < m_text.size() && m_text[at] == '-')
        ++at;
    if (!isDigit(m_text, at))
        return fail();
    // A leading zero stands alone: in [01] the number ends after the 0, and the 1 is then refused
    // as neither a comma nor a bracket.
    if (m_text[at] == '0') {
        ++at;
    } else {
        while (isDigit(m_text, at))
            ++at;
    }
    if (at < m_text.size() && m_text[at] == '.') {
        ++at;
        if (!isDigit(m_text, at))
            return fail();
        while (isDigit(m_text, at))
            ++at;
    }
    if (at < m_text.size() && (m_text[at] == 'e' || m_text[at] == 'E')) {
        ++at;
        if (at < m_text.size() && (m_text[at] == '+' || m_text[at] == '-'))
            ++at;
        if (!isDigit(m_text, at))
            return fail();
        while (isDigit(m_text, at))
            ++at;
    }
    m_position = at;
    return true;
}

bool JsonScanner::skipLiteral(QByteArrayView literal)
{
    // Only the prefix is compared; what follows, as in [truex], is left for the next separator
    // check to refuse.
    if (!m_text.sliced(m_position).startsWith(literal))
        return fail();
    m_position += literal.size();
    return true;
}

bool JsonScanner::skipKey()
{
    bool escaped = false;
    if (peek() != '"' || !skipString(escaped) || peek() != ':')
        return fail();
    ++m_position;
    return true;
}

std::optional<JsonSpan> JsonScanner::skipValue()
{
    if (m_failed)
        return std::nullopt;
    skipWhiteSpace();
    const qsizetype begin = m_position;
    // The closing characters of the objects and arrays opened inside the value, innermost last.
    QVarLengthArray<char, 32> open;
    // Each round reads the start of one value, then closes whatever ends with it. For [1,{"a":2}]
    // the stack goes ], then ]} at the brace, back to ] and empty, and the span is 0 to 11.
    for (;;) {
        // A value starts here.
        const char first = peek();
        switch (first) {
        case '{':
        case '[': {
            // Objects entered by the caller count too, so the limit holds for the whole text and
            // not just for this value.
            if (m_entered.size() + open.size() >= nestingLimit) {
                fail();
                return std::nullopt;
            }
            const char close = first == '{' ? '}' : ']';
            ++m_position;
            // An empty container is never put on the stack. Without this test the closing bracket
            // of [] would be taken for the start of an element and fail.
            if (peek() == close) {
                ++m_position;
                break;
            }
            // The first key is consumed here, so that the next round starts at its value, just as
            // in an array.
            if (first == '{' && !skipKey())
                return std::nullopt;
            open.append(close);
            continue;
        }
        case '"': {
            bool escaped = false;
            if (!skipString(escaped))
                return std::nullopt;
            break;
        }
        case 't':
            if (!skipLiteral("true"))
                return std::nullopt;
            break;
        case 'f':
            if (!skipLiteral("false"))
                return std::nullopt;
            break;
        case 'n':
            if (!skipLiteral("null"))
                return std::nullopt;
            break;
        default:
            // Any other character ends up here, including the 0 of an exhausted text, and fails
            // for want of a digit.
            if (!skipNumber())
                return std::nullopt;
            break;
        }
        // A value has ended: close what ends with it, then go on with the next element, if any.
        for (;;) {
            // Nothing is left open, so the value just ended is the one asked for, and the cursor
            // is on the byte after it.
            if (open.isEmpty())
                return JsonSpan{begin, m_position};
            const char next = peek();
            if (next == open.last()) {
                ++m_position;
                open.removeLast();
                continue;
            }
            if (next != ',') {
                fail();
                return std::nullopt;
            }
            ++m_position;
            // A comma promises another element: an object needs its key first, while in an array a
            // bracket right after the comma fails as a value in the next round.
            if (open.last() == '}' && !skipKey())
                return std::nullopt;
            break;
        }
    }
}
