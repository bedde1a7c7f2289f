/*
 * Follows a transcript from the JSON of the Whisper tool to the text a reader sees. The parser
 * turns JSON into timed segments with a language and a task, or fails as a whole. Two formatters
 * turn such segments into blocks headed by a time and a speaker: one takes the speaker from the
 * track a segment belongs to, the other from the diarized span that overlaps it. The heading time
 * and the wording of the transcription errors are pinned as well.
 */
#include "models/SpeakerTranscriptFormatter.h"
#include "models/TranscriptionError.h"
#include "models/WhisperJSONTranscriptParser.h"

#include <gtest/gtest.h>

TEST(WhisperJSONTranscriptParser, ReadsSegmentsLanguageAndTask)
{
    // Times come from the offsets, in milliseconds, and become seconds: 1500 and 2250 give 1.5 and
    // 2.25. The timestamps are not needed, as the last two segments have none. Texts are trimmed,
    // so the blank one becomes empty but keeps its place. The language is taken from "result",
    // here "de", and not from the "auto" of "params".
    const Result<WhisperParsedTranscript> parsed = WhisperJSONTranscriptParser::parse(R"({
        "systeminfo": "AVX = 1",
        "params": {"model": "ggml-base.bin", "language": "auto", "translate": true},
        "result": {"language": "de"},
        "transcription": [
            {"timestamps": {"from": "00:00:01,500"}, "offsets": {"from": 1500, "to": 2250}, "text": "  Hallo \n"},
            {"offsets": {"from": 0, "to": 0}, "text": "   "},
            {"offsets": {"from": 900, "to": 1000}, "text": "earlier"}
        ]})");
    // An ASSERT leaves the test on failure, so the value is reached through the arrow below only
    // once there is one.
    ASSERT_TRUE(parsed) << parsed.error().message.toStdString();
    // Nothing is sorted, merged or dropped.
    EXPECT_EQ(parsed->segments, (QList<TimedTranscriptSegment>{{1.5, 2.25, QStringLiteral("Hallo")},
                                                               {0, 0, QString()},
                                                               {0.9, 1.0, QStringLiteral("earlier")}}));
    EXPECT_EQ(parsed->detectedLanguage, QStringLiteral("de"));
    EXPECT_EQ(parsed->task, QStringLiteral("translate"));
}

TEST(WhisperJSONTranscriptParser, OptionalPartsDefault)
{
    // A part that is missing, empty or null counts as not given, at both levels: "result" itself
    // or the "language" within it. The language then stays unset, and the task is "transcribe"
    // unless "translate" is true.
    const std::tuple<const char *, std::optional<QString>, const char *> cases[] = {
        {R"({"transcription": []})", std::nullopt, "transcribe"},
        {R"({"transcription": [], "result": {}, "params": {}})", std::nullopt, "transcribe"},
        {R"({"transcription": [], "result": null, "params": null})", std::nullopt, "transcribe"},
        {R"({"transcription": [], "result": {"language": null}, "params": {"translate": null}})", std::nullopt,
         "transcribe"},
        {R"({"transcription": [], "params": {"translate": false}})", std::nullopt, "transcribe"},
        {R"({"transcription": [], "result": {"language": "en"}, "params": {"translate": true}})",
         QStringLiteral("en"), "translate"},
    };
    for (const auto &[json, language, task] : cases) {
        const Result<WhisperParsedTranscript> parsed = WhisperJSONTranscriptParser::parse(json);
        ASSERT_TRUE(parsed) << json;
        EXPECT_TRUE(parsed->segments.isEmpty());
        EXPECT_EQ(parsed->detectedLanguage, language) << json;
        EXPECT_EQ(parsed->task, QString::fromLatin1(task)) << json;
    }
}

TEST(WhisperJSONTranscriptParser, AnyTypeErrorFailsTheWholeParse)
{
    // Null is accepted for the optional parts but not for "transcription" or a segment's "text".
    // Offsets must be whole numbers, so 1.5 and "0" are both refused. One bad element spoils the
    // parse even after a good one, as with the 3 in the array: no partial transcript is given.
    const char *failing[] = {
        "",
        "not json",
        "[]",
        R"({})",
        R"({"transcription": null})",
        R"({"transcription": {}})",
        R"({"transcription": [{"offsets": {"from": 0, "to": 1}, "text": "ok"}, 3]})",
        R"({"transcription": [{"offsets": {"from": 1.5, "to": 2}, "text": "fractional"}]})",
        R"({"transcription": [{"offsets": {"from": "0", "to": 2}, "text": "text offset"}]})",
        R"({"transcription": [{"offsets": {"from": 0}, "text": "no end"}]})",
        R"({"transcription": [{"text": "no offsets"}]})",
        R"({"transcription": [{"offsets": {"from": 0, "to": 1}}]})",
        R"({"transcription": [{"offsets": {"from": 0, "to": 1}, "text": null}]})",
        R"({"transcription": [], "result": "en"})",
        R"({"transcription": [], "result": {"language": 7}})",
        R"({"transcription": [], "params": {"translate": "yes"}})",
        R"({"transcription": [], "params": []})",
    };
    for (const char *json : failing) {
        const Result<WhisperParsedTranscript> parsed = WhisperJSONTranscriptParser::parse(json);
        ASSERT_FALSE(parsed) << json;
        EXPECT_EQ(parsed.error().kind, Error::Kind::Decoding) << json;
        EXPECT_FALSE(parsed.error().message.isEmpty()) << json;
    }
}

TEST(TranscriptHeadingTime, RoundsHalvesAwayFromZeroAndCountsTotalMinutes)
{
    // The seconds are rounded first and split afterwards: 59.5 becomes 60 and so 01:00, never
    // 00:60. Minutes are not carried into hours: 3725.2 rounds to 3725, which is 62 minutes and 5
    // seconds. Negative times and NaN give 00:00; -0.5 would round to -1 and is held at zero too.
    const std::pair<double, const char *> cases[] = {
        {0, "00:00"},       {0.4, "00:00"},       {0.5, "00:01"},        {59.5, "01:00"},
        {61.49, "01:01"},   {3725.2, "62:05"},    {6000, "100:00"},      {-3, "00:00"},
        {-0.5, "00:00"},    {std::nan(""), "00:00"},
    };
    for (const auto &[seconds, expected] : cases)
        EXPECT_EQ(transcriptHeadingTime(seconds), QString::fromLatin1(expected)) << seconds;
}

TEST(ParticipantTrackTranscriptFormatter, MergesConsecutiveTurnsOfOneSpeakerInTimeOrder)
{
    const auto track = [](const char *speaker, QList<TimedTranscriptSegment> segments) {
        return ParticipantTranscriptTrack{QString::fromLatin1(speaker), std::move(segments)};
    };
    // Segments of the tracks are put in order of their start, and a new block opens when the
    // speaker changes, headed by the start of its first segment. In the third case Ben at 4 falls
    // between Ana's 0 and 9, so Ana gets two blocks; in the fourth nothing falls between 0 and 2,
    // so both texts share one block, joined by a space.
    const std::pair<QList<ParticipantTranscriptTrack>, const char *> cases[] = {
        {{}, ""},
        {{track("Ana", {}), track("Ben", {})}, ""},
        {{track("Ana", {{0, 1, "one"}, {9, 10, "three"}}), track("Ben", {{4, 5, "two"}})},
         "[00:00] Ana\none\n\n[00:04] Ben\ntwo\n\n[00:09] Ana\nthree"},
        {{track("Ana", {{0, 1, "one"}, {2, 3, "two"}}), track("Ben", {{4, 5, "three"}})},
         "[00:00] Ana\none two\n\n[00:04] Ben\nthree"},
        // Equal starts keep the order of the tracks; the merge has no time limit.
        {{track("Ben", {{5, 6, "first"}}), track("Ana", {{5, 6, "second"}, {500, 501, "later"}})},
         "[00:05] Ben\nfirst\n\n[00:05] Ana\nsecond later"},
        // An empty text still opens a turn, and joined it leaves its space.
        {{track("Ana", {{0, 1, ""}})}, "[00:00] Ana\n"},
        {{track("Ana", {{0, 1, "words"}, {2, 3, ""}})}, "[00:00] Ana\nwords "},
        // Segments of one track that the tool wrote out of order are sorted with the rest.
        {{track("Ana", {{8, 9, "late"}, {1, 2, "early"}}), track("Ben", {{4, 5, "middle"}})},
         "[00:01] Ana\nearly\n\n[00:04] Ben\nmiddle\n\n[00:08] Ana\nlate"},
    };
    for (const auto &[tracks, expected] : cases)
        EXPECT_EQ(ParticipantTrackTranscriptFormatter::format(tracks), QString::fromLatin1(expected)) << expected;
}

TEST(SpeakerTranscriptFormatter, GivesEachSegmentTheSpeakerThatOverlapsItMost)
{
    using Spans = QList<DiarizedSpeakerSegment>;
    // The spans below are speaker, start, end, held against this segment from 10 to 12. Spans 9 to
    // 11 and 11 to 12 each cover one second of it, a tie; 9 to 10.5 covers half a second and 10.5
    // to 12 covers 1.5, so speaker 3 wins. Where nothing overlaps, the segment falls to speaker 1.
    const QList<TimedTranscriptSegment> one{{10, 12, "words"}};
    const std::pair<Spans, const char *> cases[] = {
        {{}, "[00:10] Speaker 1\nwords"},
        // Equal overlaps keep the earlier span.
        {{{2, 9, 11}, {3, 11, 12}}, "[00:10] Speaker 2\nwords"},
        {{{2, 9, 10.5}, {3, 10.5, 12}}, "[00:10] Speaker 3\nwords"},
        // Touching is no overlap.
        {{{4, 12, 14}}, "[00:10] Speaker 1\nwords"},
        {{{4, 0, 10}, {5, 12, 20}}, "[00:10] Speaker 1\nwords"},
    };
    for (const auto &[spans, expected] : cases)
        EXPECT_EQ(SpeakerTranscriptFormatter::format(one, spans), QString::fromLatin1(expected)) << expected;
}

TEST(SpeakerTranscriptFormatter, JoinsConsecutiveSegmentsOfOneSpeakerInTheGivenOrder)
{
    // Speaker 1 has two spans with speaker 2 between them, so the return at 40 opens a new block.
    // The segments at 40 and 90 both lie in the last span and join despite the long gap.
    const QList<DiarizedSpeakerSegment> spans{{1, 0, 5}, {2, 5, 10}, {1, 10, 100}};
    EXPECT_EQ(SpeakerTranscriptFormatter::format({}, spans), QString());
    EXPECT_EQ(SpeakerTranscriptFormatter::format({{0, 2, "Hi"}, {2, 4, "there."}, {6, 8, "Hello."},
                                                  {40, 41, "Much later."}, {90, 95, "Still me."}},
                                                 spans),
              QStringLiteral("[00:00] Speaker 1\nHi there.\n\n[00:06] Speaker 2\nHello.\n\n"
                             "[00:40] Speaker 1\nMuch later. Still me."));
    // With no spans at all everything is one turn of speaker 1 from the first segment's time.
    EXPECT_EQ(SpeakerTranscriptFormatter::format({{30, 31, "b"}, {3, 4, "a"}}, {}),
              QStringLiteral("[00:30] Speaker 1\nb a"));
    // The block's text is trimmed once written, so an empty segment leaves no trailing space.
    EXPECT_EQ(SpeakerTranscriptFormatter::format({{0, 1, "words"}, {1, 2, ""}}, {}),
              QStringLiteral("[00:00] Speaker 1\nwords"));
    // Trimming touches the text and not the heading, so the line break after the speaker's name
    // stays even when no text follows.
    EXPECT_EQ(SpeakerTranscriptFormatter::format({{0, 1, ""}}, {}), QStringLiteral("[00:00] Speaker 1\n"));
}

TEST(TranscriptionError, Texts)
{
    // Each row holds an error, the case it must answer to and its full text. Mind the arguments of
    // unsupportedCodecError: the codec comes before the file name, though the sentence names the
    // file first. Both are QStrings, so a swap would compile.
    const std::tuple<Error, TranscriptionError, const char *> cases[] = {
        {audioConversionFailedError(1), TranscriptionError::audioConversionFailed,
         "Audio conversion failed with exit code 1."},
        {commandFailedError(-2), TranscriptionError::commandFailed,
         "Local Whisper command failed with exit code -2."},
        {malformedMediaError(QStringLiteral("a.flac")), TranscriptionError::malformedMedia,
         "a.flac is malformed or incomplete and could not be decoded."},
        {unsupportedCodecError(QStringLiteral("Ogg Opus"), QStringLiteral("b.ogg")),
         TranscriptionError::unsupportedCodec,
         "b.ogg uses Ogg Opus, which this Quorvane build does not support. Ogg support is limited to Vorbis."},
        {Error::from(TranscriptionError::noAudioSource), TranscriptionError::noAudioSource,
         "No usable audio file found in this recording folder."},
        {Error::from(TranscriptionError::whisperNotConfigured), TranscriptionError::whisperNotConfigured,
         "Quorvane could not prepare its local transcription engine."},
        {Error::from(TranscriptionError::incompatibleModel), TranscriptionError::incompatibleModel,
         "Auto-detect and Chinese require the Multilingual model."},
    };
    for (const auto &[error, expectedCase, text] : cases) {
        // The case is asked for apart from the text, so errors whose message carries an exit code
        // or a file name can still be told apart by case. Their kind is Failure, unlike the
        // Decoding kind the parser gives.
        EXPECT_TRUE(error.is(expectedCase)) << text;
        EXPECT_EQ(error.kind, Error::Kind::Failure);
        EXPECT_EQ(error.message, QString::fromLatin1(text));
    }
}
