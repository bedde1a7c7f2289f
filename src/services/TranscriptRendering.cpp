#include "services/TranscriptRendering.h"

#include "models/PlaybackTime.h"
#include "models/TextLines.h"
#include "models/TranscriptBlockStream.h"
#include "models/TranscriptBookmarkPlacement.h"
#include "models/TranscriptDocument.h"
#include "models/UuidText.h"
#include "services/MarkdownEscaping.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringList>
#include <QUuid>

namespace {

// Replaces the five characters that could end a text or an attribute value early; the ampersand goes first
// so that the entities written afterwards stay as they are.
QString htmlEscaped(QString text)
{
    text.replace(QLatin1Char('&'), QStringLiteral("&amp;"));
    text.replace(QLatin1Char('<'), QStringLiteral("&lt;"));
    text.replace(QLatin1Char('>'), QStringLiteral("&gt;"));
    text.replace(QLatin1Char('"'), QStringLiteral("&quot;"));
    text.replace(QLatin1Char('\''), QStringLiteral("&#39;"));
    return text;
}

// A bookmark's label or note inside a Markdown list item: shown as written, and kept on its line.
QString reviewMarkdownEscaped(QString text)
{
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return markdownEscaped(text);
}

// A Markdown heading drops a run of "#" that ends it after a blank as its closing marks; escaping the run's
// first "#" keeps a title such as "Issue #" whole.
QString withTrailingHashesKept(QString title)
{
    qsizetype runStart = title.size();
    while (runStart > 0 && title.at(runStart - 1) == QLatin1Char('#'))
        --runStart;
    if (runStart > 0 && runStart < title.size() && isBlankCharacter(title.at(runStart - 1)))
        title.insert(runStart, QLatin1Char('\\'));
    return title;
}

// The body in Markdown, in UTF-8: its headings stay the body format's own, while speaker names, section titles and
// turn text are escaped so that none of them renders as markup. The blocks are written one after the other
// without what a body's end may need to read back the same (a closing "## [Untimed split]" after an empty
// section title), which a viewer would show as a heading of its own. Written a stretch of the body at a time, so
// that a long body's blocks never stand in memory at once beside what is written; `lineBreaksTrimmed` leaves the
// line breaks at its end out.
QByteArray markdownBody(const QString &body, bool lineBreaksTrimmed)
{
    using Kind = TranscriptBlock::HeadingStyle::Kind;
    QByteArray written;
    // The block read last, written once the next shows whether it ends the body.
    std::optional<QString> last;
    TranscriptBlockStream blocks(body);
    for (QList<TranscriptBlock> stretch = blocks.next(); !stretch.isEmpty(); stretch = blocks.next()) {
        for (TranscriptBlock &block : stretch) {
            if (last) {
                written += last->toUtf8();
                written += "\n\n";
            }
            const bool markdownHeading = block.headingStyle.kind() == Kind::section || block.headingStyle.kind() == Kind::derivedSplit;
            if (block.speaker)
                block.speaker = markdownHeading ? withTrailingHashesKept(markdownEscaped(*block.speaker))
                                                : markdownEscaped(*block.speaker);
            block.text = markdownEscaped(block.text.toString());
            QString form = TranscriptBlockParser::serializeBlock(block);
            // A viewer runs a turn's "[00:05] Ana" line into the text below it as one paragraph: a blank line keeps
            // the heading a line of its own.
            if (block.headingStyle.kind() == Kind::timestamp && !block.text.isEmpty())
                form.insert(form.indexOf(QLatin1Char('\n')), QLatin1Char('\n'));
            last = std::move(form);
        }
    }
    if (last)
        written += (lineBreaksTrimmed ? trimmedOfLineBreaks(*last) : *last).toUtf8();
    return written;
}

// A text file ends with a line break, as editors and tools that read it line by line expect.
QString endingItsLastLine(QString text)
{
    if (!text.isEmpty() && !text.endsWith(QLatin1Char('\n')))
        text += QLatin1Char('\n');
    return text;
}

QString bookmarkTimestamp(double seconds)
{
    return formatPlaybackTime(seconds);
}

QList<ReviewBookmark> sortedBookmarks(const QList<ReviewBookmark> &bookmarks)
{
    return ReviewBookmark::ordered(bookmarks);
}

// What a bookmark shows in the page and the list.
struct BookmarkTexts {
    QString time;
    QString label;
    QString note;
    // The label and the note that are not empty, joined by a dash.
    QString description;

    explicit BookmarkTexts(const ReviewBookmark &bookmark)
        : time(bookmarkTimestamp(bookmark.timeSeconds))
        , label(bookmark.label.trimmed())
        , note(bookmark.note.trimmed())
    {
        QStringList parts;
        if (!label.isEmpty())
            parts.append(label);
        if (!note.isEmpty())
            parts.append(note);
        description = parts.join(QStringLiteral(" \u2014 "));
    }
};

QString bookmarkAnchorID(const ReviewBookmark &bookmark)
{
    return uuidText(bookmark.id).toLower();
}

QString htmlBookmarkMarker(const ReviewBookmark &bookmark)
{
    const BookmarkTexts texts(bookmark);
    const QString title = texts.description.isEmpty() ? QStringLiteral("Bookmark at ") + texts.time : texts.description;
    QString accessibleLabel = QStringLiteral("Bookmark at ") + texts.time;
    if (!texts.description.isEmpty())
        accessibleLabel += QStringLiteral(": ") + texts.description;
    return QStringLiteral("<a class=\"bookmark-marker\" href=\"#review-bookmark-") + bookmarkAnchorID(bookmark)
        + QStringLiteral("\" title=\"") + htmlEscaped(title) + QStringLiteral("\"\n   aria-label=\"")
        + htmlEscaped(accessibleLabel)
        + QStringLiteral("\">\n  <svg viewBox=\"0 0 16 16\" aria-hidden=\"true\">\n    <path d=\"M3 2.5A1.5 1.5 0 0 1 "
                         "4.5 1h7A1.5 1.5 0 0 1 13 2.5V15l-5-3-5 3V2.5Z\"/>\n  </svg>\n</a>");
}

QString htmlParagraphs(const QString &text)
{
    QStringList paragraphs;
    for (const QString &line : splitLines(text)) {
        const QString piece = line.trimmed();
        if (!piece.isEmpty())
            paragraphs.append(QStringLiteral("    <p>") + htmlEscaped(piece) + QStringLiteral("</p>"));
    }
    return paragraphs.join(QLatin1Char('\n'));
}

QString htmlBookmarks(const QList<ReviewBookmark> &bookmarks, const QHash<QUuid, qsizetype> &anchorBlockIDs)
{
    if (bookmarks.isEmpty())
        return {};
    QStringList items;
    for (const ReviewBookmark &bookmark : sortedBookmarks(bookmarks)) {
        const BookmarkTexts texts(bookmark);
        QString content = QStringLiteral("<time>") + texts.time + QStringLiteral("</time>");
        if (!texts.label.isEmpty())
            content += QStringLiteral(" <span class=\"bookmark-label\">") + htmlEscaped(texts.label) + QStringLiteral("</span>");
        if (!texts.note.isEmpty())
            content += QStringLiteral(" <span class=\"bookmark-note\">\u2014 ") + htmlEscaped(texts.note) + QStringLiteral("</span>");
        if (const auto anchor = anchorBlockIDs.constFind(bookmark.id); anchor != anchorBlockIDs.constEnd())
            content = QStringLiteral("<a class=\"bookmark-link\" href=\"#transcript-block-") + QString::number(*anchor)
                + QStringLiteral("\" aria-label=\"Reveal transcript near bookmark at ") + texts.time + QStringLiteral("\">")
                + content + QStringLiteral("</a>");

        QString item = QStringLiteral("    <li id=\"review-bookmark-") + bookmarkAnchorID(bookmark) + QLatin1Char('"');
        if (!texts.description.isEmpty())
            item += QStringLiteral(" title=\"") + htmlEscaped(texts.description) + QLatin1Char('"');
        items.append(item + QLatin1Char('>') + content + QStringLiteral("</li>"));
    }
    return QStringLiteral("  <section class=\"bookmarks\" aria-labelledby=\"review-bookmarks-heading\">\n    <h2 "
                          "id=\"review-bookmarks-heading\">Review bookmarks</h2>\n    <ul>\n")
        + items.join(QLatin1Char('\n')) + QStringLiteral("\n    </ul>\n  </section>");
}

QString htmlSection(const TranscriptBlock &block, const QList<ReviewBookmark> &markers)
{
    QString markerText;
    for (const ReviewBookmark &bookmark : markers)
        markerText += htmlBookmarkMarker(bookmark);

    const bool derivedSplit = block.headingStyle.kind() == TranscriptBlock::HeadingStyle::Kind::derivedSplit;
    QString section = derivedSplit
        ? QStringLiteral("  <section class=\"transcript-block derived-split\" id=\"transcript-block-")
        : QStringLiteral("  <section class=\"transcript-block\" id=\"transcript-block-");
    section += QString::number(block.id);

    switch (block.headingStyle.kind()) {
    case TranscriptBlock::HeadingStyle::Kind::timestamp:
        // A turn without a speaker is headed by its time alone: a name the transcript does not hold would read as
        // someone's.
        section += QStringLiteral("\">\n    <h2><time>") + htmlEscaped(block.headingStyle.timestampText().value_or(QString()))
            + QStringLiteral("</time>") + htmlEscaped(block.speaker.value_or(QString())) + markerText
            + QStringLiteral("</h2>\n");
        break;
    case TranscriptBlock::HeadingStyle::Kind::derivedSplit:
        section += QStringLiteral("\">\n    <h2>") + (block.speaker ? htmlEscaped(*block.speaker) + QLatin1Char(' ') : QString())
            + QStringLiteral("<small>Untimed split</small>") + markerText + QStringLiteral("</h2>\n");
        break;
    case TranscriptBlock::HeadingStyle::Kind::section:
        section += QStringLiteral("\">\n    <h2>") + htmlEscaped(block.speaker.value_or(QStringLiteral("Transcript")))
            + markerText + QStringLiteral("</h2>\n");
        break;
    case TranscriptBlock::HeadingStyle::Kind::none:
        section += QStringLiteral("\">\n");
        break;
    }
    return section + htmlParagraphs(block.text.toString()) + QStringLiteral("\n  </section>");
}

// The page's language: the stored one, written as a language tag ("zh_CN" as "zh-CN"). A stored language
// that is empty or still no tag gives the page no language at all: a wrong one would be worse.
std::optional<QString> htmlLanguage(const TranscriptDocument &transcript)
{
    static const QRegularExpression languageTag(QStringLiteral("\\A[A-Za-z]{1,8}(?:-[A-Za-z0-9]{1,8})*\\z"));
    if (!transcript.transcriptionMetadata)
        return QStringLiteral("en");
    const QString language = transcript.transcriptionMetadata->htmlLanguage().replace(QLatin1Char('_'), QLatin1Char('-'));
    return languageTag.match(language).hasMatch() ? std::optional(language) : std::nullopt;
}

const QString htmlStyleSheet = QStringLiteral(
    "    body {\n"
    "      margin: 48px auto; max-width: 860px; padding: 0 24px;\n"
    "      font: 16px/1.55 -apple-system, BlinkMacSystemFont, \"SF Pro Text\", sans-serif;\n"
    "      color: #171717; background: #fbfbfa;\n"
    "    }\n"
    "    h1 { font-size: 28px; line-height: 1.2; margin: 0 0 8px; }\n"
    "    .path { color: #6b6b6b; font-size: 13px; margin-bottom: 32px; word-break: break-all; }\n"
    "    h2 { font-size: 15px; line-height: 1.3; margin: 26px 0 8px; color: #0b4f71; }\n"
    "    time { color: #737373; font-weight: 500; margin-right: 8px; }\n"
    "    p { margin: 0 0 12px; }\n"
    "    html { scroll-behavior: smooth; }\n"
    "    .transcript-block { border-radius: 7px; padding: 1px 8px; margin: 0 -8px; }\n"
    "    .transcript-block:target { background: #e7f2f7; outline: 2px solid #9ac4d5; }\n"
    "    .bookmark-marker {\n"
    "      display: inline-flex; width: 15px; height: 15px; margin-left: 7px;\n"
    "      color: #0b6f9c; vertical-align: -2px;\n"
    "    }\n"
    "    .bookmark-marker svg { width: 100%; height: 100%; fill: currentColor; }\n"
    "    .bookmark-marker:focus-visible { outline: 2px solid #0b6f9c; outline-offset: 2px; }\n"
    "    .bookmarks { margin-top: 40px; padding-top: 8px; border-top: 1px solid #d9d9d6; }\n"
    "    .bookmarks ul { padding-left: 20px; }\n"
    "    .bookmarks li { margin: 8px 0; }\n"
    "    .bookmark-link { color: inherit; text-decoration-color: #9aa8ae; text-underline-offset: 3px; }\n"
    "    .bookmark-label { font-weight: 600; }\n"
    "    .bookmark-note { color: #555; }\n");

// The body as plain text: its section and untimed-split headings lose their "## ", and every other line stays
// as written, so no word of a turn is lost ("# 1 priority" is text, not a heading). A title that would read as
// a heading of its own once bare ("[00:05] Bob") keeps a leading blank, so that promoting the exported file
// again reads it as the text it is.
QString withoutHeadingMarks(const QString &body)
{
    QString result;
    result.reserve(body.size());
    qsizetype lineStart = 0;
    while (lineStart <= body.size()) {
        qsizetype lineEnd = lineStart;
        while (lineEnd < body.size() && !isNewlineCharacter(body.at(lineEnd)))
            ++lineEnd;
        const QStringView line = QStringView(body).sliced(lineStart, lineEnd - lineStart);
        if (line.startsWith(QLatin1String("## "))) {
            const QString title = line.sliced(3).toString();
            if (TranscriptBlockParser::isHeadingLine(title))
                result += QLatin1Char(' ');
            result += title;
        } else {
            result += line;
        }
        if (lineEnd < body.size())
            result += body.at(lineEnd);
        lineStart = lineEnd + 1;
    }
    return result;
}

// Where the bookmarks sit: the blocks each one marks, and the block each one's list item links to.
struct BookmarkPlacement {
    QMap<qsizetype, QList<ReviewBookmark>> markers;
    QHash<QUuid, qsizetype> anchors;
};

// Placing bookmarks takes only the blocks' headings, so a long body's texts need not stand in memory for it.
BookmarkPlacement bookmarkPlacement(const TranscriptDocument &prepared)
{
    BookmarkPlacement placement;
    if (prepared.reviewBookmarks.isEmpty())
        return placement;
    QList<TranscriptBlock> headings;
    TranscriptBlockStream blocks(prepared.body);
    for (QList<TranscriptBlock> stretch = blocks.next(); !stretch.isEmpty(); stretch = blocks.next()) {
        for (TranscriptBlock &block : stretch) {
            block.text = TextSlice();
            headings.append(std::move(block));
        }
    }
    placement.markers = TranscriptBookmarkPlacement::bookmarksByBlock(prepared.reviewBookmarks, headings);
    // Two bookmarks with one id exist only in a hand-edited file; the later one's block is linked for both.
    for (const ReviewBookmark &bookmark : prepared.reviewBookmarks) {
        if (const std::optional<qsizetype> block = TranscriptBookmarkPlacement::nearestBlockID(bookmark.timeSeconds, headings))
            placement.anchors.insert(bookmark.id, *block);
    }
    return placement;
}

// Hands each block's section to `take`, in block order, a stretch of the body at a time.
template <typename Take>
void forEachHTMLSection(const TranscriptDocument &prepared, const BookmarkPlacement &placement, Take take)
{
    TranscriptBlockStream blocks(prepared.body);
    for (QList<TranscriptBlock> stretch = blocks.next(); !stretch.isEmpty(); stretch = blocks.next()) {
        for (const TranscriptBlock &block : std::as_const(stretch))
            take(htmlSection(block, placement.markers.value(block.id)));
    }
}

} // namespace

HTMLReviewContent renderedReviewContent(const TranscriptDocument &prepared)
{
    const BookmarkPlacement placement = bookmarkPlacement(prepared);
    QStringList sections;
    forEachHTMLSection(prepared, placement, [&](const QString &section) { sections.append(section); });
    return {sections.join(QLatin1Char('\n')), htmlBookmarks(prepared.reviewBookmarks, placement.anchors)};
}

QByteArray renderedMarkdown(const TranscriptDocument &prepared)
{
    const bool bookmarked = !prepared.reviewBookmarks.isEmpty();
    QByteArray markdown = markdownBody(prepared.body, bookmarked);
    if (!bookmarked) {
        // A text file ends with a line break, as editors and tools that read it line by line expect.
        if (!markdown.isEmpty() && !markdown.endsWith('\n'))
            markdown += '\n';
        return markdown;
    }
    QStringList lines;
    for (const ReviewBookmark &bookmark : sortedBookmarks(prepared.reviewBookmarks)) {
        const BookmarkTexts texts(bookmark);
        QString line = QStringLiteral("- [") + texts.time + QLatin1Char(']');
        if (!texts.label.isEmpty())
            line += QStringLiteral(" **") + reviewMarkdownEscaped(texts.label) + QStringLiteral("**");
        if (!texts.note.isEmpty())
            line += QStringLiteral(" \u2014 ") + reviewMarkdownEscaped(texts.note);
        lines.append(line);
    }
    markdown += (QStringLiteral("\n\n## Review bookmarks\n\n") + lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
    return markdown;
}

VoidResult writeRenderedHTML(const TranscriptDocument &prepared, const ContentWriter &write)
{
    // Sections are handed on in runs of about this many bytes, few enough writes for a long page.
    constexpr qsizetype runBytes = 1 << 16;
    const BookmarkPlacement placement = bookmarkPlacement(prepared);
    const QString pathLine = prepared.origin == TranscriptDocument::Origin::sample
        ? QStringLiteral("Included Quorvane sample")
        : prepared.recordingFolderPath;
    const std::optional<QString> language = htmlLanguage(prepared);
    const QString languageAttribute = language ? QStringLiteral(" lang=\"") + *language + QLatin1Char('"') : QString();
    QByteArray run = (QStringLiteral("<!doctype html>\n<html") + languageAttribute
                      + QStringLiteral(">\n<head>\n  <meta charset=\"utf-8\">\n  <meta name=\"viewport\" "
                                       "content=\"width=device-width, initial-scale=1\">\n  <title>")
                      + htmlEscaped(prepared.title) + QStringLiteral("</title>\n  <style>\n") + htmlStyleSheet
                      + QStringLiteral("  </style>\n</head>\n<body>\n  <h1>") + htmlEscaped(prepared.title)
                      + QStringLiteral("</h1>\n  <div class=\"path\">") + htmlEscaped(pathLine)
                      + QStringLiteral("</div>\n"))
                         .toUtf8();
    VoidResult written;
    bool first = true;
    forEachHTMLSection(prepared, placement, [&](const QString &section) {
        if (!written)
            return;
        if (!first)
            run += '\n';
        first = false;
        run += section.toUtf8();
        if (run.size() >= runBytes) {
            written = write(run);
            run.clear();
        }
    });
    if (!written)
        return written;
    run += '\n' + htmlBookmarks(prepared.reviewBookmarks, placement.anchors).toUtf8() + "\n</body>\n</html>";
    return write(run);
}

QString renderedPlainText(const TranscriptDocument &prepared)
{
    return endingItsLastLine(withoutHeadingMarks(prepared.body));
}
