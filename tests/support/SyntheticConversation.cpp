/*
 * Plans a conversation from a seed, has each voice speak its sentences, and mixes the sounds with
 * noise into a WAVE file. Data runs from ConversationScript through RecordedConversation, which
 * gives each sentence its first sample, to SpokenConversation. The spans are fixed while
 * recording, so mixing changes loudness and noise but not the times. Seeded generators and sox's
 * repeatable mode supply the randomness here. Failures of the tools, the JSON or the file writing
 * travel back as Result errors.
 */
#include "SyntheticConversation.h"

#include "VoiceSynthesis.h"

#include "models/JsonReader.h"
#include "platform/FileContents.h"

#include <QJsonArray>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>

namespace {

// espeak-ng speaks about this many characters a second at its default rate; turns are planned with it.
constexpr double charactersPerSecond = 18.0;
constexpr double noiseAmplitude = 0.0005; // about -66 dB below full scale

// Built on the first call and shared by reference; planConversation deals from a copy. Scripts
// depend on the order and number of these sentences, so adding, removing or moving one changes
// what a given seed produces.
const QStringList &sentencePool()
{
    static const QStringList sentences{
        QStringLiteral("Let's start with a quick look at last week's numbers."),
        QStringLiteral("The new release went out on Tuesday without any trouble."),
        QStringLiteral("I think we should move the launch to the end of the month."),
        QStringLiteral("Can everyone hear me clearly?"),
        QStringLiteral("The customer asked for a second meeting before they sign."),
        QStringLiteral("Our support queue is shorter than it has been all year."),
        QStringLiteral("We still need a decision about the office in Lisbon."),
        QStringLiteral("That sounds reasonable to me."),
        QStringLiteral("The budget for the next quarter is mostly unchanged."),
        QStringLiteral("Marketing wants to try a smaller campaign in the spring."),
        QStringLiteral("I spoke with the vendor yesterday afternoon, and they can deliver early."),
        QStringLiteral("Please send me the draft before Friday."),
        QStringLiteral("The test results from the lab came back this morning."),
        QStringLiteral("Honestly, I am not convinced that the plan will work."),
        QStringLiteral("We should ask the design team for their opinion first."),
        QStringLiteral("The printer on the third floor is broken again."),
        QStringLiteral("Revenue grew by eleven percent compared with last year."),
        QStringLiteral("Who is taking notes today?"),
        QStringLiteral("I will follow up with legal about the contract terms."),
        QStringLiteral("The weather delayed the shipment by almost two days."),
        QStringLiteral("Let me share my screen so you can see the chart."),
        QStringLiteral("Our hiring plan calls for three engineers and one designer."),
        QStringLiteral("The server migration is scheduled for next weekend."),
        QStringLiteral("I agree, but we need to keep an eye on the costs."),
        QStringLiteral("Training for the new system starts on Monday morning."),
        QStringLiteral("Could you explain how the pricing model works?"),
        QStringLiteral("The survey shows that most users want a darker theme."),
        QStringLiteral("We lost a bit of time because of the holiday."),
        QStringLiteral("The river behind the old mill was frozen all winter."),
        QStringLiteral("My cousin bakes the best apple pie in the village."),
        QStringLiteral("Seven small boats sailed slowly across the harbour."),
        QStringLiteral("A good map can save you hours of walking."),
        QStringLiteral("The museum opens at nine and closes at five."),
        QStringLiteral("Fresh bread smells wonderful early in the morning."),
        QStringLiteral("Thunder rolled over the hills just after sunset."),
        QStringLiteral("She planted tomatoes, beans and a row of sunflowers."),
        QStringLiteral("The train to the coast leaves from platform four."),
        QStringLiteral("Nobody expected the concert to sell out so quickly."),
        QStringLiteral("Quiet libraries are perfect places to think."),
        QStringLiteral("He fixed the bicycle with nothing but a spoon and some wire."),
        QStringLiteral("The children built a castle of sand and shells."),
        QStringLiteral("Our neighbour keeps bees in the back garden."),
        QStringLiteral("Every autumn the leaves turn red and gold."),
        QStringLiteral("The recipe needs two eggs, a cup of flour and a pinch of salt."),
        QStringLiteral("I prefer tea in the morning and coffee after lunch."),
        QStringLiteral("The bridge was painted bright blue last summer."),
        QStringLiteral("Would you like to join us for dinner on Saturday?"),
        QStringLiteral("The lighthouse has guided ships for more than a century."),
        QStringLiteral("Mountain roads can be dangerous after heavy rain."),
        QStringLiteral("Please remember to lock the door when you leave."),
        QStringLiteral("The old clock in the hall stopped at midnight."),
        QStringLiteral("A fox crossed the field while we were having lunch."),
        QStringLiteral("The final report is about forty pages long."),
        QStringLiteral("We need more data before we can draw any conclusions."),
        QStringLiteral("Let's take a short break and come back in ten minutes."),
        QStringLiteral("The team in Singapore will join the call later."),
        QStringLiteral("I have a question about the second slide."),
        QStringLiteral("That was a great presentation, thank you."),
        QStringLiteral("Our goal is to cut the response time in half."),
        QStringLiteral("Does anyone have objections to the new schedule?"),
        QStringLiteral("The prototype works, but the battery drains far too fast."),
        QStringLiteral("I can take care of the invitations and the catering."),
        QStringLiteral("Yes, exactly."),
        QStringLiteral("Interesting point."),
        QStringLiteral("Maybe we can revisit this idea next month."),
        QStringLiteral("The documentation is out of date in several places."),
        QStringLiteral("We received forty applications for the internship."),
        QStringLiteral("Traffic on the website doubled after the article appeared."),
    };
    return sentences;
}

// `count` samples of sox's pink noise, the same on every run.
Result<std::vector<double>> pinkNoise(size_t count)
{
    // -R puts sox in repeatable mode, without which its noise would differ from run to run. The
    // length is passed in seconds with three decimals, and the extra 0.1 s keeps that rounding
    // from leaving fewer than count samples; the surplus is cut off at the end.
    const Result<QByteArray> wave = toolOutput(
        QStringLiteral("sox"), {QStringLiteral("-R"), QStringLiteral("-n"), QStringLiteral("-r"), QString::number(speechSampleRate),
                                QStringLiteral("-c"), QStringLiteral("1"), QStringLiteral("-b"), QStringLiteral("16"),
                                QStringLiteral("-t"), QStringLiteral("wav"), QStringLiteral("-"), QStringLiteral("synth"),
                                QString::number(double(count) / speechSampleRate + 0.1, 'f', 3), QStringLiteral("pinknoise")});
    if (!wave)
        return std::unexpected(wave.error());
    const Result<std::vector<qint16>> pcm = wavePcm(*wave);
    if (!pcm)
        return std::unexpected(pcm.error());
    if (pcm->size() < count)
        return std::unexpected(Error::failure(QStringLiteral("sox made too little pink noise")));
    return std::vector<double>(pcm->begin(), pcm->begin() + static_cast<std::ptrdiff_t>(count));
}

double meanSquare(const std::vector<double> &samples)
{
    double sum = 0;
    for (double sample : samples)
        sum += sample * sample;
    return samples.empty() ? 0 : sum / double(samples.size());
}

// Writes the 44-byte header field by field at fixed offsets, little-endian whatever the machine,
// and the samples after it. For 1000 samples dataBytes is 2000, the size at offset 4 is 2036 and
// the whole file is 2044 bytes.
QByteArray waveFile(const std::vector<qint16> &samples)
{
    const auto dataBytes = static_cast<quint32>(samples.size() * 2);
    // The buffer starts uninitialized, so the writes below must cover every byte: the header
    // fields fill 0 to 43 without a gap, and the samples fill the rest.
    QByteArray bytes(44 + qsizetype(dataBytes), Qt::Uninitialized);
    char *out = bytes.data();
    auto put32 = [&](int at, quint32 value) { qToLittleEndian<quint32>(value, out + at); };
    auto put16 = [&](int at, quint16 value) { qToLittleEndian<quint16>(value, out + at); };
    std::memcpy(out, "RIFF", 4);
    put32(4, 36 + dataBytes);
    std::memcpy(out + 8, "WAVEfmt ", 8);
    put32(16, 16);
    put16(20, 1);
    put16(22, 1);
    put32(24, speechSampleRate);
    put32(28, speechSampleRate * 2);
    put16(32, 2);
    put16(34, 16);
    std::memcpy(out + 36, "data", 4);
    put32(40, dataBytes);
    qToLittleEndian<qint16>(samples.data(), qsizetype(samples.size()), out + 44);
    return bytes;
}

} // namespace

// Pauses and gaps are rounded to whole milliseconds, so 0.23456 is stored as 0.235 and a script
// read back can differ slightly from the one in memory.
QJsonObject ConversationScript::toJson() const
{
    QJsonArray turnArray;
    for (const ScriptedTurn &turn : turns) {
        turnArray.append(QJsonObject{
            {QStringLiteral("speaker"), turn.speaker},
            {QStringLiteral("sentences"), QJsonArray::fromStringList(turn.sentences)},
            {QStringLiteral("pauseBeforeSeconds"), std::round(turn.pauseBeforeSeconds * 1000) / 1000},
            {QStringLiteral("sentenceGapSeconds"), std::round(turn.sentenceGapSeconds * 1000) / 1000},
        });
    }
    return {{QStringLiteral("voices"), QJsonArray::fromStringList(voices)}, {QStringLiteral("turns"), turnArray}};
}

// The voices have to be read before the turns, because each turn's speaker is checked against
// their number: with two voices, 0 and 1 pass and 2 is an error.
Result<ConversationScript> ConversationScript::fromJson(const QJsonObject &object)
{
    JsonReader reader(object);
    ConversationScript script;
    for (const QJsonValue &voice : reader.requiredArray(QStringLiteral("voices")))
        script.voices.append(voice.toString());
    const QList<ScriptedTurn> turns = reader.requiredList<ScriptedTurn>(
        QStringLiteral("turns"), [&](const QJsonObject &turnObject) -> Result<ScriptedTurn> {
            JsonReader turnReader(turnObject);
            ScriptedTurn turn;
            turn.speaker = static_cast<int>(turnReader.requiredInteger(QStringLiteral("speaker")));
            for (const QJsonValue &sentence : turnReader.requiredArray(QStringLiteral("sentences")))
                turn.sentences.append(sentence.toString());
            turn.pauseBeforeSeconds = turnReader.requiredDouble(QStringLiteral("pauseBeforeSeconds"));
            turn.sentenceGapSeconds = turnReader.requiredDouble(QStringLiteral("sentenceGapSeconds"));
            // Checked only when the fields were read without error, so that an earlier error is
            // the one reported. recordConversation indexes its lists by speaker without a check of
            // its own and relies on this range.
            if (!turnReader.failed() && (turn.speaker < 0 || turn.speaker >= script.voices.size()))
                turnReader.fail(QStringLiteral("A turn names a voice the script does not have."));
            if (turnReader.failed())
                return std::unexpected(turnReader.error());
            return turn;
        });
    if (reader.failed())
        return std::unexpected(reader.error());
    script.turns.assign(turns.begin(), turns.end());
    return script;
}

// Adds turns until the planned time reaches `seconds`, so zero or less gives none. There must be
// at least one voice, since the first speaker is drawn from 0 to speakers - 1. Every random choice
// uses the one generator, so adding, removing or reordering a draw changes the rest of the script.
ConversationScript planConversation(const QStringList &voices, double seconds, quint32 seed)
{
    std::mt19937 random(seed);
    auto uniform = [&](double low, double high) { return std::uniform_real_distribution<double>(low, high)(random); };
    QStringList deck;
    // Deals from a shuffled copy of the pool, so no sentence comes back before the whole pool has
    // been used; then a new shuffle starts.
    auto nextSentence = [&] {
        if (deck.isEmpty()) {
            deck = sentencePool();
            std::shuffle(deck.begin(), deck.end(), random);
        }
        return deck.takeLast();
    };

    ConversationScript script;
    script.voices = voices;
    const int speakers = static_cast<int>(voices.size());
    int speaker = std::uniform_int_distribution<int>(0, speakers - 1)(random);
    double planned = 0;
    std::vector<double> spoken(static_cast<size_t>(speakers), 0.0);
    while (planned < seconds) {
        ScriptedTurn turn;
        turn.speaker = speaker;
        turn.pauseBeforeSeconds = script.turns.empty() ? 0.5 : uniform(0.2, 0.8);
        turn.sentenceGapSeconds = uniform(0.1, 0.3);
        const double target = uniform(3.0, 10.0);
        double length = 0;
        // Stops once within a second of the target, since sentences are added whole. With a target
        // of 5.0 and a gap of 0.2, a sentence of 54 characters adds 3.2 s, still below 4.0, and
        // one of 36 characters adds 2.2 s and ends the turn at 5.4. Targets start at 3.0, so each
        // turn gets at least one sentence.
        while (length < target - 1.0) {
            const QString sentence = nextSentence();
            turn.sentences.append(sentence);
            length += sentence.size() / charactersPerSecond + turn.sentenceGapSeconds;
        }
        planned += turn.pauseBeforeSeconds + length;
        script.turns.push_back(turn);
        spoken[static_cast<size_t>(speaker)] += length;
        // The next voice is one of the others, the one that has spoken least when there is a choice, so
        // that every voice of the conversation is heard for a fair share of it.
        if (speakers > 1) {
            std::vector<int> others;
            for (int other = 0; other < speakers; ++other) {
                if (other != speaker)
                    others.push_back(other);
            }
            // min_element returns the first of equal values, so the shuffle is what makes ties
            // random. After the first turn of three voices both others stand at 0 s, and without
            // it the lower index would follow every time. Two voices simply alternate.
            std::shuffle(others.begin(), others.end(), random);
            speaker = *std::min_element(others.begin(), others.end(), [&](int a, int b) {
                return spoken[static_cast<size_t>(a)] < spoken[static_cast<size_t>(b)];
            });
        }
    }
    return script;
}

// Works in two passes: the first gathers and speaks the sentences of each voice, the second walks
// the turns in order and places the sounds. A voice that fails ends the whole recording with its
// error.
Result<RecordedConversation> recordConversation(const ConversationScript &script)
{
    // Each voice says each of its sentences once, all in one go (a real voice's synthesiser starts slowly); a
    // voice saying a sentence twice sounds the same twice.
    std::vector<QStringList> toSay(static_cast<size_t>(script.voices.size()));
    for (const ScriptedTurn &turn : script.turns) {
        QStringList &sentences = toSay[static_cast<size_t>(turn.speaker)];
        for (const QString &sentence : turn.sentences) {
            if (!sentences.contains(sentence))
                sentences.append(sentence);
        }
    }
    std::vector<std::vector<std::vector<qint16>>> spoken;
    for (qsizetype voice = 0; voice < script.voices.size(); ++voice) {
        Result<std::vector<std::vector<qint16>>> sounds = speakSentences(script.voices[voice], toSay[static_cast<size_t>(voice)]);
        if (!sounds)
            return std::unexpected(sounds.error());
        spoken.push_back(std::move(*sounds));
    }

    RecordedConversation recording;
    // A reference, so end is both the current position on the time line and, when the function
    // finishes, the total sample count.
    size_t &end = recording.sampleCount;
    auto silence = [&](double seconds) { end += static_cast<size_t>(seconds * speechSampleRate); };
    for (const ScriptedTurn &turn : script.turns) {
        silence(turn.pauseBeforeSeconds);
        // Taken after the pause and before the first sentence, so the span leaves out the pause
        // before the turn but includes the gaps between its sentences.
        const double start = double(end) / speechSampleRate;
        const auto voice = static_cast<size_t>(turn.speaker);
        for (qsizetype index = 0; index < turn.sentences.size(); ++index) {
            if (index > 0)
                silence(turn.sentenceGapSeconds);
            // toSay was built from the same turns, so the sentence is found, and its position
            // there is also that of its sound. This relies on speakSentences returning the sounds
            // in the order asked.
            const auto said = static_cast<size_t>(toSay[voice].indexOf(turn.sentences[index]));
            recording.sentences.push_back({turn.speaker, end, spoken[voice][said]});
            end += recording.sentences.back().sound.size();
        }
        recording.turns.push_back({turn.speaker, start, double(end) / speechSampleRate});
    }
    silence(0.5);
    return recording;
}

// Keeps the sum in doubles through the speech, the optional pink noise and the noise floor, and
// rounds to 16 bits only at the end, so no earlier step clips.
Result<SpokenConversation> mixConversation(const RecordedConversation &recording, const MixingConditions &conditions,
                                           const QString &wavePath)
{
    std::vector<double> mix(recording.sampleCount, 0.0);
    double speechEnergy = 0;
    size_t speechSamples = 0;
    for (const RecordedConversation::Sentence &sentence : recording.sentences) {
        // The default quieterVoice of -1 matches no voice, so the gain stays 1. Decibels are
        // divided by 20 because the gain is an amplitude: 6 dB gives a factor of about 0.5.
        const double gain = sentence.voice == conditions.quieterVoice ? std::pow(10.0, -conditions.quieterByDecibels / 20) : 1.0;
        for (size_t index = 0; index < sentence.sound.size(); ++index) {
            const double sample = gain * sentence.sound[index];
            mix[sentence.firstSample + index] = sample;
            // Energy is summed after the gain and only over sentences, so pauses do not lower the
            // speech level that the noise is measured against.
            speechEnergy += sample * sample;
        }
        speechSamples += sentence.sound.size();
    }
    if (conditions.pinkNoiseDecibelsBelowSpeech) {
        const Result<std::vector<double>> noise = pinkNoise(mix.size());
        if (!noise)
            return std::unexpected(noise.error());
        const double noisePower = meanSquare(*noise);
        // Both are divisors below, so a zero has to stop here.
        if (noisePower <= 0 || speechSamples == 0)
            return std::unexpected(Error::failure(QStringLiteral("there is no speech or no pink noise to mix")));
        // Decibels of power are divided by 10, and the root turns the power ratio into an
        // amplitude factor. With a speech power of 4,000,000, a noise power of 1,000,000 and 20
        // dB, the factor is sqrt(4 * 0.01) = 0.2, which brings the noise to 40,000, a hundredth of
        // the speech.
        const double scale = std::sqrt(speechEnergy / double(speechSamples) / noisePower
                                       * std::pow(10.0, -*conditions.pinkNoiseDecibelsBelowSpeech / 10));
        for (size_t index = 0; index < mix.size(); ++index)
            mix[index] += scale * (*noise)[index];
    }

    // A fixed seed gives every mix the same floor noise, so two mixes of one recording differ only
    // by their conditions.
    std::mt19937 random(7);
    std::normal_distribution<double> floorNoise(0.0, noiseAmplitude * 32767);
    std::vector<qint16> samples(mix.size());
    // Clamping before the cast holds loud sums at the limit: 40000 becomes 32767, where a bare
    // cast would wrap it to -25536. The L suffixes match the long that std::lround returns, as
    // std::clamp needs one type.
    for (size_t index = 0; index < mix.size(); ++index)
        samples[index] = static_cast<qint16>(std::clamp(std::lround(mix[index] + floorNoise(random)), -32768L, 32767L));

    if (VoidResult written = writeFileAtomically(wavePath, waveFile(samples)); !written)
        return std::unexpected(written.error());
    return SpokenConversation{recording.turns, double(samples.size()) / speechSampleRate};
}

Result<SpokenConversation> speakConversation(const ConversationScript &script, const QString &wavePath)
{
    const Result<RecordedConversation> recording = recordConversation(script);
    if (!recording)
        return std::unexpected(recording.error());
    return mixConversation(*recording, {}, wavePath);
}
