#include "models/JsonStringMember.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QStringDecoder>

namespace {

bool isJsonSpace(char character)
{
    return character == ' ' || character == '\t' || character == '\n' || character == '\r';
}

qsizetype skipSpace(QByteArrayView text, qsizetype at)
{
    while (at < text.size() && isJsonSpace(text[at]))
        ++at;
    return at;
}

// Where the string token that opens at `at` ends, after its closing quote; -1 when it never closes.
qsizetype stringEnd(QByteArrayView text, qsizetype at)
{
    // From quote to quote: a long text holds few of them, and finding one is far quicker than looking at every
    // byte. A quote is escaped when an odd number of backslashes stands before it.
    qsizetype from = at + 1;
    while (from < text.size()) {
        const qsizetype quote = text.indexOf('"', from);
        if (quote < 0)
            return -1;
        qsizetype backslashes = 0;
        while (quote - backslashes - 1 > at && text[quote - backslashes - 1] == '\\')
            ++backslashes;
        if (backslashes % 2 == 0)
            return quote + 1;
        from = quote + 1;
    }
    return -1;
}

// Where the value that starts at `at` ends: after a string, after the bracket that closes an object or an array,
// or after a literal's or a number's last character; -1 when it does not end. Only strings are looked into: the
// full reader checks every other value.
qsizetype valueEnd(QByteArrayView text, qsizetype at)
{
    if (at >= text.size())
        return -1;
    const char first = text[at];
    if (first == '"')
        return stringEnd(text, at);
    if (first == '{' || first == '[') {
        qsizetype depth = 0;
        for (qsizetype index = at; index < text.size(); ++index) {
            const char character = text[index];
            if (character == '"') {
                index = stringEnd(text, index);
                if (index < 0)
                    return -1;
                --index;
            } else if (character == '{' || character == '[') {
                ++depth;
            } else if ((character == '}' || character == ']') && --depth == 0) {
                return index + 1;
            }
        }
        return -1;
    }
    qsizetype index = at;
    while (index < text.size() && !isJsonSpace(text[index]) && text[index] != ',' && text[index] != '}'
           && text[index] != ']')
        ++index;
    return index > at ? index : -1;
}

std::optional<char16_t> hexadecimalUnit(QByteArrayView digits)
{
    char16_t unit = 0;
    for (const char digit : digits) {
        unit <<= 4;
        if (digit >= '0' && digit <= '9')
            unit |= char16_t(digit - '0');
        else if (digit >= 'a' && digit <= 'f')
            unit |= char16_t(digit - 'a' + 10);
        else if (digit >= 'A' && digit <= 'F')
            unit |= char16_t(digit - 'A' + 10);
        else
            return std::nullopt;
    }
    return unit;
}

std::optional<char16_t> escapedUnit(char escape)
{
    switch (escape) {
    case '"':
        return u'"';
    case '\\':
        return u'\\';
    case '/':
        return u'/';
    case 'b':
        return u'\b';
    case 'f':
        return u'\f';
    case 'n':
        return u'\n';
    case 'r':
        return u'\r';
    case 't':
        return u'\t';
    }
    return std::nullopt;
}

} // namespace

std::optional<JsonSpan> JsonStringMember::locate(QByteArrayView text, QLatin1StringView key)
{
    const std::optional<JsonSpan> found = locateValue(text, key);
    if (!found || text[found->begin] != '"')
        return std::nullopt;
    return found;
}

std::optional<JsonSpan> JsonStringMember::locateValue(QByteArrayView text, QLatin1StringView key)
{
    qsizetype at = skipSpace(text, 0);
    if (at >= text.size() || text[at] != '{')
        return std::nullopt;
    at = skipSpace(text, at + 1);
    std::optional<JsonSpan> found;
    while (true) {
        if (at >= text.size() || text[at] != '"')
            return std::nullopt;
        const qsizetype nameEnd = stringEnd(text, at);
        if (nameEnd < 0)
            return std::nullopt;
        const QByteArrayView name = text.sliced(at + 1, nameEnd - at - 2);
        if (name.contains('\\'))
            return std::nullopt;
        at = skipSpace(text, nameEnd);
        if (at >= text.size() || text[at] != ':')
            return std::nullopt;
        at = skipSpace(text, at + 1);
        const qsizetype end = valueEnd(text, at);
        if (end < 0)
            return std::nullopt;
        if (QLatin1StringView(name.data(), name.size()) == key) {
            if (found)
                return std::nullopt;
            found = JsonSpan{at, end};
        }
        at = skipSpace(text, end);
        if (at < text.size() && text[at] == ',') {
            at = skipSpace(text, at + 1);
            continue;
        }
        if (at < text.size() && text[at] == '}')
            break;
        return std::nullopt;
    }
    if (skipSpace(text, at + 1) != text.size())
        return std::nullopt;
    return found;
}

std::optional<QString> JsonStringMember::decode(QByteArrayView token)
{
    if (token.size() < 2 || token.front() != '"' || token.back() != '"')
        return std::nullopt;
    const QByteArrayView inner = token.sliced(1, token.size() - 2);
    // The tree reader drops a byte order mark that opens a string and keeps one anywhere else: it decides.
    if (inner.contains(QByteArrayView("\xEF\xBB\xBF")))
        return std::nullopt;
    // No UTF-8 sequence makes more UTF-16 units than it has bytes, and no escape more units than characters.
    QString text(inner.size(), Qt::Uninitialized);
    QChar *out = text.data();
    // Each run between escapes is whole: a sequence cut off by an escape is an error.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    qsizetype runStart = 0;
    for (qsizetype index = 0; index < inner.size(); ++index) {
        const uchar character = uchar(inner[index]);
        if (character < 0x20 || character == '"')
            return std::nullopt;
        if (character != '\\')
            continue;
        out = utf8.appendToBuffer(out, inner.sliced(runStart, index - runStart));
        if (index + 1 >= inner.size())
            return std::nullopt;
        const char escape = inner[index + 1];
        if (escape == 'u') {
            const std::optional<char16_t> unit =
                index + 5 < inner.size() ? hexadecimalUnit(inner.sliced(index + 2, 4)) : std::nullopt;
            if (!unit)
                return std::nullopt;
            *out++ = QChar(*unit);
            index += 5;
        } else {
            const std::optional<char16_t> unit = escapedUnit(escape);
            if (!unit)
                return std::nullopt;
            *out++ = QChar(*unit);
            index += 1;
        }
        runStart = index + 1;
    }
    out = utf8.appendToBuffer(out, inner.sliced(runStart));
    if (utf8.hasError())
        return std::nullopt;
    text.truncate(out - text.constData());
    return text;
}

QByteArray JsonStringMember::encode(QStringView text)
{
    const QByteArray array = QJsonDocument(QJsonArray{text.toString()}).toJson(QJsonDocument::Compact);
    return array.sliced(1, array.size() - 2);
}
