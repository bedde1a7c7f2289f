// Any bytes as a SubRip file: the parse either fails with one of its caption messages or gives numbered,
// timed cues with text.
#include "SourceArtifactFuzzing.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static const QStringList failures{
        QStringLiteral("Caption parsing failed: Invalid cue timing."),
        QStringLiteral("Caption parsing failed: Invalid cue timestamp."),
        QStringLiteral("Caption parsing failed: No valid caption cues found."),
    };
    fuzzing::checkParse(data, size, QStringLiteral("srt"), SourceArtifactKind::captions, failures, true);
    return 0;
}
