// Any bytes as a plain text transcript promoted to a recording's transcript: the body keeps every word of the
// file, in order, and reads in the body format with those words, untimed splits and sections included.
#include "SourceArtifactFuzzing.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    if (const std::optional<fuzzing::PromotedText> promoted = fuzzing::promotedText(input))
        fuzzing::checkPromotionKeepsWords(input, *promoted);
    return 0;
}
