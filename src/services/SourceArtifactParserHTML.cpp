#include "services/SourceArtifactParserHTML.h"

#include "models/CharacterReferences.h"

#include <QSet>
#include <QStringView>

#include <optional>

namespace {

struct Tag {
    QString name; // lower case; empty for "<!DOCTYPE ...>" and "<?xml ...?>"
    bool closing = false;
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
    return tag;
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
            const qsizetype commentEnd = html.indexOf(QLatin1String("-->"), open + 4);
            index = commentEnd < 0 ? html.size() : commentEnd + 3;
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
        index = nextClose + 1;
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
