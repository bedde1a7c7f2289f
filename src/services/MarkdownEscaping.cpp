#include "services/MarkdownEscaping.h"

#include "models/TextLines.h"

#include <QByteArray>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <optional>

namespace {

// Where a line's indentation of spaces and tabs ends, and how many columns it fills (a tab to the next
// multiple of four, as Markdown counts it).
struct Indentation {
    qsizetype end = 0;
    qsizetype columns = 0;
};

Indentation indentationAt(const QString &text, qsizetype lineStart)
{
    Indentation indentation{lineStart, 0};
    for (; indentation.end < text.size(); ++indentation.end) {
        const QChar character = text.at(indentation.end);
        if (character == QLatin1Char(' '))
            ++indentation.columns;
        else if (character == QLatin1Char('\t'))
            indentation.columns = (indentation.columns / 4 + 1) * 4;
        else
            break;
    }
    return indentation;
}

// The viewer reads bare web addresses off the UTF-8 bytes of a paragraph, a byte at a time; these follow its
// reading exactly, since a link that ends a byte elsewhere than the address shows the wrong text.

bool isViewerSpace(char byte)
{
    return byte == ' ' || byte == '\t' || byte == '\n' || byte == '\v' || byte == '\f' || byte == '\r';
}

bool isAsciiLetter(char byte)
{
    return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z');
}

// Whether the character whose first byte stands at `at` may stand in a host name: no white space and no
// punctuation. A byte inside a character may not.
bool isHostCharacter(const QByteArray &data, qsizetype at)
{
    const auto byte = static_cast<unsigned char>(data.at(at));
    if (byte < 0x80)
        return !isViewerSpace(static_cast<char>(byte)) && !std::ispunct(byte);
    if ((byte & 0xC0) == 0x80)
        return false;
    const qsizetype length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : 2;
    if (at + length > data.size())
        return false;
    const QList<uint> codePoints = QString::fromUtf8(data.constData() + at, length).toUcs4();
    if (codePoints.size() != 1)
        return false;
    const auto codePoint = static_cast<char32_t>(codePoints.first());
    return !QChar::isPunct(codePoint) && QChar::category(codePoint) != QChar::Separator_Space;
}

// How far a host name reaches from the start of `data`, or 0 when it is none: a "www." address needs a dot in it,
// and no address may have an underscore in its last two labels. The last byte of `data` is never looked at, as
// the viewer does not.
qsizetype domainLength(const QByteArray &data, qsizetype from, bool needsDot)
{
    const qsizetype size = data.size() - from;
    qsizetype index = 1;
    qsizetype dots = 0;
    qsizetype underscoresBefore = 0;
    qsizetype underscores = 0;
    for (; index < size - 1; ++index) {
        const char byte = data.at(from + index);
        if (byte == '_') {
            ++underscores;
        } else if (byte == '.') {
            underscoresBefore = underscores;
            underscores = 0;
            ++dots;
        } else if (!isHostCharacter(data, from + index) && byte != '-') {
            break;
        }
    }
    if (underscoresBefore > 0 || underscores > 0)
        return 0;
    return !needsDot || dots > 0 ? index : 0;
}

// Where the link of an address that runs up to `end` ends: before a "<", and without the punctuation, entity-like
// "&name;" and unmatched closing parentheses at its end that a sentence puts after an address. `closingAngle` also
// counts a ">" at the end as such punctuation, as when the address stands in angle brackets.
qsizetype linkEnd(const QByteArray &data, qsizetype from, qsizetype end, bool closingAngle)
{
    for (qsizetype index = from; index < end; ++index) {
        if (data.at(index) == '<') {
            end = index;
            break;
        }
    }
    while (end > from) {
        const char last = data.at(end - 1);
        if (std::strchr("?!.,:*_~'\"", last) || (closingAngle && last == '>')) {
            --end;
        } else if (last == ';') {
            qsizetype nameStart = end - 2;
            while (nameStart > from && isAsciiLetter(data.at(nameStart)))
                --nameStart;
            end = nameStart < end - 2 && data.at(nameStart) == '&' ? nameStart : end - 1;
        } else if (last == ')') {
            qsizetype opening = 0;
            qsizetype closing = 0;
            for (qsizetype index = from; index < end; ++index) {
                opening += data.at(index) == '(';
                closing += data.at(index) == ')';
            }
            if (closing <= opening)
                break;
            --end;
        } else {
            break;
        }
    }
    return end;
}

enum class AddressKind { www, scheme };

// The link the viewer makes of `data`, which starts where an address may start ("www." or the letters of a
// scheme) and runs to the next white space: how many of its bytes the link takes, or none when there is no link.
std::optional<qsizetype> viewerLink(const QByteArray &data, AddressKind kind, qsizetype schemeLength, bool closingAngle)
{
    if (kind == AddressKind::www) {
        if (!data.startsWith("www."))
            return std::nullopt;
        const qsizetype domain = domainLength(data, 0, true);
        if (domain == 0)
            return std::nullopt;
        const qsizetype end = linkEnd(data, 0, data.size(), closingAngle);
        return end > 0 ? std::optional(end) : std::nullopt;
    }
    // From the colon after the scheme on.
    const qsizetype colon = schemeLength;
    if (data.size() - colon < 4 || data.at(colon + 1) != '/' || data.at(colon + 2) != '/')
        return std::nullopt;
    const QByteArray scheme = data.first(colon).toLower();
    if ((scheme != "http" && scheme != "https" && scheme != "ftp") || !isHostCharacter(data, colon + 3))
        return std::nullopt;
    if (domainLength(data, colon + 3, false) == 0)
        return std::nullopt;
    const qsizetype end = linkEnd(data, colon, data.size(), closingAngle);
    return end > colon ? std::optional(end) : std::nullopt;
}

// Characters that the viewer drops from the end of a link, written as they are.
bool isKeptAfterLink(QChar character)
{
    return QStringLiteral("?!.,:;'\")").contains(character);
}

// A named character reference for each ASCII punctuation mark that has one: the viewer drops a named reference
// from the end of a link, and shows it as the character.
std::optional<QString> namedReference(QChar character)
{
    static const char *const names[] = {
        "excl", "quot", "num", "dollar", "percnt", "amp", "apos", "lpar", "rpar", "ast", "plus", "comma", "period",
        "sol", "colon", "semi", "lt", "equals", "gt", "quest", "commat", "lsqb", "bsol", "rsqb", "Hat", "lowbar",
        "grave", "lcub", "verbar", "rcub",
    };
    static const QString marks = QStringLiteral("!\"#$%&'()*+,./:;<=>?@[\\]^_`{|}");
    const qsizetype index = marks.indexOf(character);
    if (index < 0)
        return std::nullopt;
    return QLatin1Char('&') + QLatin1String(names[index]) + QLatin1Char(';');
}

// Whether a "<" followed by this character shows as itself: it opens no tag, comment or angle-bracket link.
bool showsAngleAsIs(std::optional<QChar> next)
{
    return !next || !(next->isLetter() || *next == QLatin1Char('/') || *next == QLatin1Char('!') || *next == QLatin1Char('?'));
}

// The characters that open markup anywhere in a line: emphasis, code, a link, raw HTML (a caption's "<script>"),
// a character reference, strikethrough, a table cell.
const QString &inlineMarks()
{
    static const QString marks = QStringLiteral("\\`*_[]<>&~|");
    return marks;
}

// Writes Markdown for one text, keeping track of what it has written, since whether the viewer links an address
// depends on the character written before it.
class MarkdownWriter {
public:
    explicit MarkdownWriter(const QString &text)
        : m_text(text)
    {
        m_written.reserve(text.size() + text.size() / 8);
    }

    QString written() &&
    {
        for (qsizetype index = 0; index < m_text.size();)
            index = writeFrom(index);
        return std::move(m_written);
    }

private:
    // Writes what stands at `index`, and gives where to go on.
    qsizetype writeFrom(qsizetype index)
    {
        if (m_atLineStart && (index == 0 || isNewlineCharacter(m_text.at(index - 1)))) {
            const Indentation indentation = indentationAt(m_text, index);
            const bool blankLine = indentation.end == m_text.size() || isNewlineCharacter(m_text.at(indentation.end));
            // An indentation of four columns would make the line code, where the backslashes show: it is written in
            // non-breaking spaces, which keep the line's indentation and make no code.
            if (indentation.columns >= 4 && !blankLine)
                m_written += QString(indentation.columns, QChar(0x00A0));
            else
                m_written += QStringView(m_text).sliced(index, indentation.end - index);
            if (indentation.end == m_text.size() || indentation.end > index)
                return indentation.end;
        }
        const QChar character = m_text.at(index);
        if (isNewlineCharacter(character) || (m_atLineStart && isBlankCharacter(character))) {
            m_atLineStart = true;
            m_written += character;
            return index + 1;
        }
        if (m_atLineStart) {
            m_atLineStart = false;
            // "1. " and "1) " open an ordered list; the mark after the number is what to escape.
            qsizetype digitsEnd = index;
            while (digitsEnd < m_text.size() && digitsEnd - index < 10 && m_text.at(digitsEnd) >= QLatin1Char('0')
                   && m_text.at(digitsEnd) <= QLatin1Char('9'))
                ++digitsEnd;
            if (digitsEnd > index && digitsEnd < m_text.size()
                && (m_text.at(digitsEnd) == QLatin1Char('.') || m_text.at(digitsEnd) == QLatin1Char(')'))) {
                m_written += QStringView(m_text).sliced(index, digitsEnd - index);
                m_written += QLatin1Char('\\');
                m_written += m_text.at(digitsEnd);
                return digitsEnd + 1;
            }
            if (QStringLiteral("#-+=:").contains(character)) {
                m_written += QLatin1Char('\\');
                m_written += character;
                return index + 1;
            }
        }
        // A viewer drops a zero-width no-break space that opens the file, taking it for a byte-order mark, or a line
        // of a paragraph, and the indentation after it could then make code: as a reference it stays, and shows as
        // the nothing it is.
        if (character == QChar(0xFEFF)) {
            m_written += QLatin1String("&#xFEFF;");
            return index + 1;
        }
        if (const std::optional<qsizetype> after = writeAddressAt(index))
            return *after;
        if (inlineMarks().contains(character))
            m_written += QLatin1Char('\\');
        m_written += character;
        return index + 1;
    }

    // An address that the viewer links from `index` on, written so that its link shows it as written; gives
    // where to go on, or none when no address starts here.
    std::optional<qsizetype> writeAddressAt(qsizetype index)
    {
        const QChar character = m_text.at(index);
        AddressKind kind = AddressKind::www;
        qsizetype start = index;
        if (character == QLatin1Char('w')) {
            // The viewer looks for "www." only after white space, "*", "_", "~" or "(".
            if (!m_written.isEmpty() && !QStringLiteral("*_~(").contains(m_written.back())
                && !(m_written.back().unicode() < 0x80 && isViewerSpace(static_cast<char>(m_written.back().unicode()))))
                return std::nullopt;
            if (!QStringView(m_text).sliced(index).startsWith(QLatin1String("www.")))
                return std::nullopt;
        } else if (character == QLatin1Char(':')) {
            if (!QStringView(m_text).sliced(index).startsWith(QLatin1String("://")))
                return std::nullopt;
            // The scheme is the run of letters written right before the colon.
            qsizetype scheme = 0;
            while (scheme < m_written.size() && scheme < index
                   && isAsciiLetter(static_cast<char>(m_written.at(m_written.size() - 1 - scheme).unicode()))
                   && m_written.at(m_written.size() - 1 - scheme).unicode() < 0x80)
                ++scheme;
            const QString name = m_text.sliced(index - scheme, scheme).toLower();
            if (name != QLatin1String("http") && name != QLatin1String("https") && name != QLatin1String("ftp"))
                return std::nullopt;
            kind = AddressKind::scheme;
            start = index - scheme;
        } else {
            return std::nullopt;
        }
        qsizetype runEnd = index;
        while (runEnd < m_text.size() && !(m_text.at(runEnd).unicode() < 0x80
                                             && isViewerSpace(static_cast<char>(m_text.at(runEnd).unicode()))))
            ++runEnd;
        const QString run = m_text.sliced(start, runEnd - start);
        const QByteArray bytes = run.toUtf8();
        const qsizetype schemeLength = index - start;
        const std::optional<qsizetype> link = viewerLink(bytes, kind, schemeLength, true);
        if (!link) {
            // Escaped, the run could read as an address after all ("www.example\_page" stops its host name at the
            // backslash, where the underscore no longer spoils it), and link with the escapes in it.
            const bool escapesChangeIt = std::ranges::any_of(QStringView(m_text).sliced(index, runEnd - index),
                                                             [](QChar mark) { return inlineMarks().contains(mark); });
            return escapesChangeIt ? std::optional(writeUnlinked(index)) : std::nullopt;
        }
        const qsizetype linked = QString::fromUtf8(bytes.first(*link)).size() - schemeLength;
        // What the link leaves of the run, up to a "<" that shows as itself and ends the run for the viewer.
        QString after;
        qsizetype next = runEnd;
        for (qsizetype position = index + linked; position < runEnd; ++position) {
            const QChar mark = m_text.at(position);
            const std::optional<QChar> following =
                position + 1 < m_text.size() ? std::optional(m_text.at(position + 1)) : std::nullopt;
            if (mark == QLatin1Char('<') && showsAngleAsIs(following)) {
                after += mark;
                next = position + 1;
                break;
            }
            if (isKeptAfterLink(mark) || (mark == QLatin1Char('~') && position + 1 == runEnd)) {
                after += mark;
            } else if (const std::optional<QString> reference = namedReference(mark)) {
                after += *reference;
            } else {
                return writeUnlinked(index);
            }
        }
        const QString linkText = m_text.sliced(index, linked);
        const QByteArray writtenRun = (run.first(schemeLength) + linkText + after).toUtf8();
        if (viewerLink(writtenRun, kind, schemeLength, false) != bytes.first(*link).size())
            return writeUnlinked(index);
        m_written += linkText;
        m_written += after;
        return next;
    }

    // The character that would start a link written as a character reference: the viewer then starts none there.
    qsizetype writeUnlinked(qsizetype index)
    {
        m_written += QStringLiteral("&#%1;").arg(m_text.at(index).unicode());
        return index + 1;
    }

    const QString &m_text;
    QString m_written;
    bool m_atLineStart = true;
};

} // namespace

QString markdownEscaped(const QString &text)
{
    return MarkdownWriter(text).written();
}
