#include "services/SourceArtifactParserHTML.h"

#include "models/CharacterReferences.h"

#include <QSet>
#include <QStringView>

#include <limits>
#include <optional>

namespace {

struct Tag {
    QString name; // lower case; empty for "<!DOCTYPE ...>" and "<?xml ...?>"
    bool closing = false;
    qsizetype nameEnd = 0; // from the "<"
};

// What follows "<" when it opens a tag: a letter, or "/", "!" or "?" then the rest of the tag. Anything else
// ("2 < 3") leaves the "<" as text, as a browser shows it.
std::optional<Tag> tagAt(QStringView markup)
{
    qsizetype index = 1;
    Tag tag;
    if (index < markup.size() && markup.at(index) == QLatin1Char('/')) {
        tag.closing = true;
        ++index;
    }
    const auto isAsciiLetter = [](QChar character) {
        return character.unicode() < 0x80 && character.isLetter();
    };
    if (index >= markup.size())
        return std::nullopt;
    if (!isAsciiLetter(markup.at(index)))
        return !tag.closing && (markup.at(index) == QLatin1Char('!') || markup.at(index) == QLatin1Char('?'))
            ? std::optional(tag)
            : std::nullopt;
    const qsizetype nameStart = index;
    while (index < markup.size() && markup.at(index).unicode() < 0x80 && markup.at(index).isLetterOrNumber())
        ++index;
    tag.name = markup.sliced(nameStart, index - nameStart).toString().toLower();
    tag.nameEnd = index;
    return tag;
}

// Where the next quote character of each kind stands, remembered between tags, so that a page full of quotes
// that never close is still read in one pass.
class QuoteSearch {
public:
    explicit QuoteSearch(QStringView html)
        : m_html(html)
    {
    }

    // The first `quote` at or after `from`, or -1.
    qsizetype next(QChar quote, qsizetype from)
    {
        Found &found = quote == QLatin1Char('"') ? m_double : m_single;
        const bool known = from >= found.searchedFrom && (found.at < 0 || from <= found.at);
        if (!known)
            found = Found{from, m_html.indexOf(quote, from)};
        return found.at;
    }

private:
    // What a search from `searchedFrom` found: valid for every later start up to `at`, or for every later
    // start at all when it found nothing (-1). Nothing is known before the first search.
    struct Found {
        qsizetype searchedFrom = std::numeric_limits<qsizetype>::max();
        qsizetype at = -1;
    };
    QStringView m_html;
    Found m_double;
    Found m_single;
};

// Where a tag ends: its first ">" outside a quoted attribute value, so that `title="a > b"` stays inside the
// tag. A quote opens a value only right after "=" (and blanks); anywhere else it is a character of a name or
// an unquoted value. None when a quoted value never closes.
std::optional<qsizetype> tagEnd(QStringView html, qsizetype from, QuoteSearch &quotes)
{
    enum class Place { attributes, beforeValue, unquotedValue } place = Place::attributes;
    for (qsizetype index = from; index < html.size(); ++index) {
        const QChar character = html.at(index);
        if (character == QLatin1Char('>'))
            return index;
        if (place == Place::beforeValue && (character == QLatin1Char('"') || character == QLatin1Char('\''))) {
            index = quotes.next(character, index + 1);
            if (index < 0)
                return std::nullopt;
            place = Place::attributes;
        } else if (character.isSpace()) {
            place = place == Place::beforeValue ? Place::beforeValue : Place::attributes;
        } else if (character == QLatin1Char('=') && place == Place::attributes) {
            place = Place::beforeValue;
        } else if (place == Place::beforeValue) {
            place = Place::unquotedValue;
        }
    }
    return std::nullopt;
}

// Where a comment that opens at `open` ends: past its "-->", or at once for "<!-->" and "<!--->", which
// HTML reads as empty comments; an unclosed comment runs to the end of the page.
qsizetype commentEnd(const QString &html, qsizetype open)
{
    const QStringView rest = QStringView(html).sliced(open + 4);
    if (rest.startsWith(QLatin1Char('>')))
        return open + 5;
    if (rest.startsWith(QLatin1String("->")))
        return open + 6;
    const qsizetype end = html.indexOf(QLatin1String("-->"), open + 4);
    return end < 0 ? html.size() : end + 3;
}

// Elements whose content is no text of the page.
bool hidesItsContent(const QString &name)
{
    return name == QLatin1String("title") || name == QLatin1String("style") || name == QLatin1String("script");
}

bool breaksTheLine(const QString &name)
{
    static const QSet<QString> blocks{
        QStringLiteral("br"),      QStringLiteral("p"),       QStringLiteral("div"),     QStringLiteral("li"),
        QStringLiteral("h1"),      QStringLiteral("h2"),      QStringLiteral("h3"),      QStringLiteral("h4"),
        QStringLiteral("h5"),      QStringLiteral("h6"),      QStringLiteral("tr"),      QStringLiteral("table"),
        QStringLiteral("ul"),      QStringLiteral("ol"),      QStringLiteral("dl"),      QStringLiteral("dt"),
        QStringLiteral("dd"),      QStringLiteral("pre"),     QStringLiteral("hr"),      QStringLiteral("blockquote"),
        QStringLiteral("section"), QStringLiteral("article"), QStringLiteral("header"),  QStringLiteral("footer"),
        QStringLiteral("main"),    QStringLiteral("nav"),     QStringLiteral("aside"),   QStringLiteral("body"),
    };
    return blocks.contains(name);
}

bool startsACell(const Tag &tag)
{
    return !tag.closing && (tag.name == QLatin1String("td") || tag.name == QLatin1String("th"));
}

} // namespace

QString plainTextFromHTML(const QString &html)
{
    QString text;
    text.reserve(html.size());
    QuoteSearch quotes(html);
    // Where the next ">" is: found once for all the tags before it, so a page full of "<" without ">" is
    // still read in one pass.
    qsizetype nextClose = -1;
    qsizetype index = 0;
    while (index < html.size()) {
        const qsizetype open = html.indexOf(QLatin1Char('<'), index);
        if (open < 0) {
            text += QStringView(html).sliced(index);
            break;
        }
        text += QStringView(html).sliced(index, open - index);
        if (QStringView(html).sliced(open).startsWith(QLatin1String("<!--"))) {
            index = commentEnd(html, open);
            continue;
        }
        const std::optional<Tag> tag = tagAt(QStringView(html).sliced(open, std::min<qsizetype>(html.size() - open, 64)));
        if (nextClose != -2 && nextClose <= open)
            nextClose = html.indexOf(QLatin1Char('>'), open + 1);
        if (nextClose < 0)
            nextClose = -2; // no ">" in the rest of the page: every "<" left is text
        if (!tag || nextClose < 0) {
            text += QLatin1Char('<');
            index = open + 1;
            continue;
        }
        // Declarations and processing instructions end at their first ">"; a tag whose quoted value never
        // closes does too, so that the page's text still shows after it.
        const std::optional<qsizetype> end = tag->name.isEmpty() ? std::nullopt : tagEnd(html, open + tag->nameEnd, quotes);
        index = end.value_or(nextClose) + 1;
        if (hidesItsContent(tag->name) && !tag->closing) {
            const qsizetype end = html.indexOf(QStringLiteral("</") + tag->name, index, Qt::CaseInsensitive);
            index = end < 0 ? html.size() : end;
        } else if (breaksTheLine(tag->name)) {
            text += QLatin1Char('\n');
        } else if (startsACell(*tag)) {
            text += QLatin1Char(' ');
        }
    }
    return decodedCharacterReferences(text);
}
