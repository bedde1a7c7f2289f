/*
 * Turns the whisper tool's JSON output into timed segments, a language and a task. `parse` reads
 * the top-level object and has `segmentFromJson` convert each entry of "transcription". Every
 * nested object gets its own reader, whose failure is checked separately and ends the parse.
 */
#include "models/WhisperJSONTranscriptParser.h"

#include "models/JsonReader.h"

namespace {

Result<TimedTranscriptSegment> segmentFromJson(const QJsonObject &object)
{
    JsonReader reader(object);
    const QJsonObject offsets = reader.requiredObject(QStringLiteral("offsets"));
    const QString text = reader.requiredString(QStringLiteral("text"));
    // Checked before the offsets are opened, so that a missing "offsets" is reported rather than a
    // missing "from" inside it.
    if (reader.failed())
        return std::unexpected(reader.error());

    // Offsets are whole milliseconds.
    JsonReader offsetReader(offsets);
    const qint64 from = offsetReader.requiredInteger(QStringLiteral("from"));
    const qint64 to = offsetReader.requiredInteger(QStringLiteral("to"));
    if (offsetReader.failed())
        return std::unexpected(offsetReader.error());
    // Dividing by 1000.0 keeps the fraction: 1500 becomes 1.5 seconds. A text of blanks only is
    // trimmed to empty, and its segment is still returned.
    return TimedTranscriptSegment{static_cast<double>(from) / 1000.0, static_cast<double>(to) / 1000.0,
                                  text.trimmed()};
}

} // namespace

Result<WhisperParsedTranscript> WhisperJSONTranscriptParser::parse(const QByteArray &data)
{
    const Result<QJsonObject> object = parseJsonObject(data);
    if (!object)
        return std::unexpected(object.error());

    JsonReader reader(*object);
    WhisperParsedTranscript transcript;
    transcript.segments =
        reader.requiredList<TimedTranscriptSegment>(QStringLiteral("transcription"), segmentFromJson);

    std::optional<bool> translate;
    if (const std::optional<QJsonObject> result = reader.optionalObject(QStringLiteral("result"))) {
        JsonReader resultReader(*result);
        transcript.detectedLanguage = resultReader.optionalString(QStringLiteral("language"));
        // The outer reader does not see this reader's failure, so it has to be checked here.
        if (resultReader.failed())
            return std::unexpected(resultReader.error());
    }
    if (const std::optional<QJsonObject> params = reader.optionalObject(QStringLiteral("params"))) {
        JsonReader paramsReader(*params);
        translate = paramsReader.optionalBool(QStringLiteral("translate"));
        if (paramsReader.failed())
            return std::unexpected(paramsReader.error());
    }
    // Covers the segment list and the lookups of "result" and "params" themselves.
    if (reader.failed())
        return std::unexpected(reader.error());
    // Missing "params" or a missing "translate" counts as false, giving "transcribe".
    transcript.task = translate.value_or(false) ? QStringLiteral("translate") : QStringLiteral("transcribe");
    return transcript;
}
