// Any bytes as a WebVTT file: the parse either fails with one of its caption messages or gives numbered,
// timed cues with text, which promotion turns into one turn each. The same bytes as the text lines of one
// cue must give that cue.
#include "SourceArtifactFuzzing.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static const QStringList failures{
        QStringLiteral("Caption parsing failed: Missing WEBVTT header."),
        QStringLiteral("Caption parsing failed: Invalid cue timing."),
        QStringLiteral("Caption parsing failed: Invalid cue timestamp."),
        QStringLiteral("Caption parsing failed: No valid caption cues found."),
    };
    const QList<SourceArtifactEntry> entries =
        fuzzing::checkParse(data, size, QStringLiteral("vtt"), SourceArtifactKind::captions, failures, true);
    if (!entries.isEmpty()) {
        fuzzing::checkPromotedTurns(QByteArray(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size)), entries,
                                    TranscriptImportProvenance::SourceType::vtt);
    }
    fuzzing::checkFramedCue(data, size, true);
    return 0;
}
