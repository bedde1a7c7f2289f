// Any bytes are a transcript body: parsing must never fail, writing the parsed blocks and reading them again
// must give the same blocks, and so must reading the body a stretch at a time, however short the stretches.
#include "models/TranscriptBlock.h"
#include "models/TranscriptBlockStream.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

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
        if (block.id != index || block.text.view() != block.text.view().trimmed() || (!block.speaker && block.text.isEmpty()))
            report("a parsed block breaks the block rules", body, written);
        if (index > 0 && block.headingStyle.kind() == TranscriptBlock::HeadingStyle::Kind::none)
            report("leading text after the first block", body, written);
    }

    if (TranscriptBlockParser::parse(written) != blocks)
        report("the written blocks read back differently", body, written);

    TranscriptBlockStream stream(body, size % 7 + 1);
    QList<TranscriptBlock> streamed;
    for (QList<TranscriptBlock> stretch = stream.next(); !stretch.isEmpty(); stretch = stream.next())
        streamed += stretch;
    if (streamed != blocks)
        report("the body read a stretch at a time gives other blocks", body, written);
    return 0;
}
