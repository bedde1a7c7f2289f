// Any bytes as a transcript body, exported as Markdown and as plain text. The Markdown, read as GitHub's reader
// shows it (CommonMark with tables, strikethrough, task lists, footnotes and bare web addresses made links), shows
// every word of the body's blocks and nothing of its escapes, and every link it makes goes where its text says;
// the plain text holds every word of the body but the marks of its headings, and promoting it as a text file keeps
// them all.
#include "SourceArtifactFuzzing.h"
#include "services/TranscriptStore.h"

#include <QDir>
#include <QTemporaryDir>

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm.h>

namespace {

// What a Markdown viewer shows: every literal, with blocks and line breaks kept apart by white space, and the
// links whose destination is not their text (a bare address links to itself, a "www." one over "http://", a mail
// address over "mailto:").
struct ShownMarkdown {
    QString text;
    QStringList misleadingLinks;
};

ShownMarkdown shownMarkdown(const QString &markdown)
{
    cmark_gfm_core_extensions_ensure_registered();
    cmark_parser *parser = cmark_parser_new(CMARK_OPT_FOOTNOTES);
    for (const char *name : {"table", "strikethrough", "autolink", "tagfilter", "tasklist"})
        cmark_parser_attach_syntax_extension(parser, cmark_find_syntax_extension(name));
    const QByteArray bytes = markdown.toUtf8();
    cmark_parser_feed(parser, bytes.constData(), static_cast<std::size_t>(bytes.size()));
    cmark_node *document = cmark_parser_finish(parser);

    ShownMarkdown shown;
    cmark_iter *nodes = cmark_iter_new(document);
    for (cmark_event_type event; (event = cmark_iter_next(nodes)) != CMARK_EVENT_DONE;) {
        cmark_node *node = cmark_iter_get_node(nodes);
        const cmark_node_type type = cmark_node_get_type(node);
        const bool block = (type & CMARK_NODE_TYPE_MASK) == CMARK_NODE_TYPE_BLOCK;
        if (block || type == CMARK_NODE_SOFTBREAK || type == CMARK_NODE_LINEBREAK) {
            shown.text += QLatin1Char('\n');
        } else if (event == CMARK_EVENT_ENTER) {
            if (const char *literal = cmark_node_get_literal(node))
                shown.text += QString::fromUtf8(literal);
        }
        // Code blocks and HTML blocks are blocks with a literal of their own.
        if (block && event == CMARK_EVENT_ENTER && (type == CMARK_NODE_CODE_BLOCK || type == CMARK_NODE_HTML_BLOCK))
            shown.text += QString::fromUtf8(cmark_node_get_literal(node));
        if (type == CMARK_NODE_LINK && event == CMARK_EVENT_ENTER) {
            const QString url = QString::fromUtf8(cmark_node_get_url(node));
            cmark_node *child = cmark_node_first_child(node);
            const QString text = child && !cmark_node_next(child) && cmark_node_get_type(child) == CMARK_NODE_TEXT
                ? QString::fromUtf8(cmark_node_get_literal(child))
                : QString();
            if (url != text && url != QStringLiteral("http://") + text && url != QStringLiteral("mailto:") + text)
                shown.misleadingLinks.append(text + QStringLiteral(" -> ") + url);
        }
    }
    cmark_iter_free(nodes);
    cmark_node_free(document);
    cmark_parser_free(parser);
    return shown;
}

// The words of the blocks as the Markdown writes them: a timed heading with its time, an untimed split with
// its words, a section's title without the heading's marks, then the text.
QStringList blockTokens(const QString &body)
{
    using Kind = TranscriptBlock::HeadingStyle::Kind;
    QString words;
    for (const TranscriptBlock &block : TranscriptBlockParser::parse(body)) {
        const QString speaker = block.speaker.value_or(QString());
        switch (block.headingStyle.kind()) {
        case Kind::timestamp:
            words += QLatin1Char('[') + *block.headingStyle.timestampText() + QStringLiteral("] ") + speaker;
            break;
        case Kind::derivedSplit:
            words += QStringLiteral("[Untimed split] ") + speaker;
            break;
        case Kind::section:
            words += block.speaker.value_or(QStringLiteral("Speaker"));
            break;
        case Kind::none:
            break;
        }
        words += QLatin1Char('\n') + block.text.toString() + QLatin1Char('\n');
    }
    return fuzzing::whitespaceTokens(words);
}

// The body's words less the "##" that opens each section and untimed-split heading line.
QStringList bodyTokensWithoutHeadingMarks(const QString &body)
{
    QStringList tokens;
    for (const QString &line : splitLines(body))
        tokens += fuzzing::whitespaceTokens(line.startsWith(QLatin1String("## ")) ? line.sliced(3) : line);
    return tokens;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static QTemporaryDir archive(QDir::tempPath() + QStringLiteral("/quorvane-fuzz-XXXXXX"));
    static const TranscriptStore store(archive.path());
    const QByteArray input(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    TranscriptDocument transcript;
    // A viewer shows a NUL as a replacement character; no body the application writes holds one.
    transcript.body = QString::fromUtf8(input).remove(QChar(0));

    const QString markdown = store.exporter().markdown(transcript);
    const ShownMarkdown shown = shownMarkdown(markdown);
    // A zero-width no-break space shows as nothing, and the viewer leaves some out altogether.
    const auto visible = [](QStringList tokens) {
        for (QString &token : tokens)
            token.remove(QChar(0xFEFF));
        tokens.removeAll(QString());
        return tokens;
    };
    if (visible(fuzzing::whitespaceTokens(shown.text)) != visible(blockTokens(transcript.body)))
        fuzzing::fail("the Markdown shows other words than the transcript", input, markdown);
    if (!shown.misleadingLinks.isEmpty())
        fuzzing::fail("a link in the Markdown goes elsewhere than its text says", input,
                      markdown + QLatin1Char('\n') + shown.misleadingLinks.join(QLatin1Char('\n')));

    const QString text = store.exporter().plainText(transcript);
    if (fuzzing::whitespaceTokens(text) != bodyTokensWithoutHeadingMarks(transcript.body))
        fuzzing::fail("the plain text lost or changed words", input, text);
    if (const std::optional<fuzzing::PromotedText> promoted = fuzzing::promotedText(text.toUtf8()))
        fuzzing::checkPromotionKeepsWords(text.toUtf8(), *promoted);
    return 0;
}
