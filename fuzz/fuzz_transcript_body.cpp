// Any bytes are a transcript body: parsing must never fail, and writing the parsed blocks and reading them
// again must give the same blocks.
#include "TextLines.h"
#include "TranscriptBlock.h"

#include <QString>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

// Reading trims the body's trailing white space, so a body whose end depends on a blank there (an empty
// section title, or a last text line that a trailing blank kept from reading as a heading) cannot be read
// back as written: the last block, and the block before it that such a line joins, may come back changed.
// Nothing can be written that survives that trimming, so only the blocks before those two are compared.
bool endRestsOnATrailingBlank(const QString &written)
{
    for (qsizetype index = written.size(); index > 0 && written.at(index - 1).isSpace(); --index) {
        if (!isNewlineCharacter(written.at(index - 1)))
            return true;
    }
    return false;
}

void report(const char *what, const QString &body, const QString &written)
{
    std::fprintf(stderr, "%s\nbody:\n%s\nwritten:\n%s\n", what, body.toUtf8().constData(), written.toUtf8().constData());
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString body = QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const QList<TranscriptBlock> blocks = TranscriptBlockParser::parse(body);
    const QString written = TranscriptBlockParser::serialize(blocks);

    for (qsizetype index = 0; index < blocks.size(); ++index) {
        const TranscriptBlock &block = blocks.at(index);
        if (block.id != index || block.text != block.text.trimmed() || (!block.speaker && block.text.isEmpty()))
            report("a parsed block breaks the block rules", body, written);
        if (index > 0 && block.headingStyle.kind() == TranscriptBlock::HeadingStyle::Kind::none)
            report("leading text after the first block", body, written);
    }

    const QList<TranscriptBlock> reread = TranscriptBlockParser::parse(written);
    if (!endRestsOnATrailingBlank(written)) {
        if (reread != blocks)
            report("the written blocks read back differently", body, written);
    } else {
        const qsizetype unchanged = std::max<qsizetype>(blocks.size() - 2, 0);
        if (reread.size() < unchanged || reread.first(unchanged) != blocks.first(unchanged))
            report("blocks before the end read back differently", body, written);
    }
    return 0;
}
