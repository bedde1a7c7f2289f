// Any bytes as a text, Markdown, HTML or chat file; the first byte picks which. The parse either finds the
// file empty or gives numbered entries whose times are canonical.
#include "SourceArtifactFuzzing.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    static const QStringList failures{QStringLiteral("This source file is empty.")};
    const bool html = data[0] & 1;
    const SourceArtifactKind kind = (data[0] & 2) ? SourceArtifactKind::chat : SourceArtifactKind::text;
    fuzzing::checkParse(data + 1, size - 1, html ? QStringLiteral("html") : QStringLiteral("txt"), kind, failures,
                        false);
    return 0;
}
