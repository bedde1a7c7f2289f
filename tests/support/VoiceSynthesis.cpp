/*
 * Turns sentences into 16-bit speech samples by running speech synthesisers as child processes and
 * reading the WAVE data they produce. speakSentences looks the voice up in the table of real
 * voices. A hit goes to festival or flite, which write numbered files to a scratch folder for sox
 * to convert, and the samples are then levelled; a miss goes to espeak-ng, one sentence at a time,
 * over its standard output. Both routes meet in a last trim. Sentence, file number and sound share
 * one index throughout, and the first failure ends the whole request.
 */
#include "VoiceSynthesis.h"

#include "platform/FileContents.h"

#include <QDir>
#include <QProcess>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QtEndian>

#include <algorithm>
#include <cmath>

namespace {

// Sound below this is taken for the silence around a sentence when trimming it.
constexpr int trimThreshold = 300;
// espeak-ng's sentences sit about 20 dB below full scale (root mean square over the trimmed sound).
constexpr double commonLevel = 32768.0 * 0.1;
// A real voice's sentence is trimmed, before it is levelled, where it first and last rises above this share
// of its peak: its synthesiser's own level decides nothing.
constexpr double relativeTrimShare = 0.01;

// Keeps everything from the first to the last sample whose magnitude is above the threshold, quiet
// stretches in between included: with threshold 300, the samples 0, 5, 400, 0, -500, 2 become 400,
// 0, -500.
std::vector<qint16> trimmed(const std::vector<qint16> &pcm, int threshold)
{
    auto loud = [&](qint16 sample) { return std::abs(int(sample)) > threshold; };
    const auto first = std::find_if(pcm.begin(), pcm.end(), loud);
    // base() points one past the sample the reverse search found, which is just the end the range
    // needs. When nothing is loud, `first` is end() and `last` is begin(), so the result is empty,
    // or both are equal for empty input.
    const auto last = std::find_if(pcm.rbegin(), pcm.rend(), loud).base();
    return first < last ? std::vector<qint16>(first, last) : std::vector<qint16>();
}

// Trims a sentence relative to its own peak, then scales it so that its root mean square becomes
// commonLevel (3276.8). A sound with a root mean square of 1638.4 gets a gain of 2.
std::vector<qint16> levelled(const std::vector<qint16> &pcm)
{
    int peak = 0;
    for (qint16 sample : pcm)
        peak = std::max(peak, std::abs(int(sample)));
    // A peak of 20000 gives a threshold of 200. The cast cuts fractions off, so below a peak of
    // 100 the threshold is 0 and every sample but zero counts as sound.
    const std::vector<qint16> sound = trimmed(pcm, static_cast<int>(relativeTrimShare * peak));
    double squares = 0;
    for (qint16 sample : sound)
        squares += double(sample) * sample;
    // Pure silence has nothing left after trimming. Leaving here keeps the gain from dividing by
    // zero; speakSentences reports the empty sound as an error.
    if (squares <= 0)
        return {};
    const double gain = commonLevel / std::sqrt(squares / double(sound.size()));
    std::vector<qint16> result(sound.size());
    std::transform(sound.begin(), sound.end(), result.begin(), [&](qint16 sample) {
        // The gain follows the average level, so single peaks can leave the 16-bit range: at a
        // gain of 2, a sample of 20000 would be 40000 and is held at 32767 instead of wrapping
        // round to a negative value.
        return static_cast<qint16>(std::clamp(std::lround(gain * sample), -32768L, 32767L));
    });
    return result;
}

// The samples come back neither resampled nor levelled. wavePcm does not look at the rate in the
// header, so this relies on espeak-ng writing at speechSampleRate.
Result<std::vector<qint16>> espeakSentence(const QString &voice, const QString &sentence)
{
    const Result<QByteArray> wave =
        toolOutput(QStringLiteral("espeak-ng"), {QStringLiteral("-v"), voice, QStringLiteral("--stdout"), sentence});
    if (!wave)
        return std::unexpected(Error::failure(QStringLiteral("voice %1: %2").arg(voice, wave.error().message)));
    return wavePcm(*wave);
}

// A synthesiser's WAVE file at its own rate, at the rate of the generated speech. The dither is repeatable, so
// that a voice says a sentence alike on every run and a measurement can be run again with the same result.
Result<std::vector<qint16>> resampledFile(const QString &path)
{
    // The options after the input path describe the output: the common rate, 16 bits and one
    // channel, as wavePcm needs them. The last "-" sends the file to standard output.
    const Result<QByteArray> wave =
        toolOutput(QStringLiteral("sox"), {QStringLiteral("-R"), path, QStringLiteral("-r"), QString::number(speechSampleRate),
                                           QStringLiteral("-b"), QStringLiteral("16"), QStringLiteral("-c"), QStringLiteral("1"),
                                           QStringLiteral("-t"), QStringLiteral("wav"), QStringLiteral("-")});
    if (!wave)
        return std::unexpected(wave.error());
    return wavePcm(*wave);
}

QString schemeString(const QString &text)
{
    QString escaped = text;
    // Backslashes are doubled first. The other way round, the backslashes put before the quotes
    // would be doubled too, and the quotes would end the string early.
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('"'), QStringLiteral("\\\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

// One festival run for all the sentences: the voice loads once, which takes longer than a sentence.
VoidResult festivalFiles(const RealVoice &voice, const QStringList &sentences, const QDir &folder)
{
    // The section is everything after the first colon: "festival:lp_diphone" becomes
    // "(voice_lp_diphone)".
    QString script = QStringLiteral("(voice_%1)\n").arg(voice.name.section(QLatin1Char(':'), 1));
    for (qsizetype index = 0; index < sentences.size(); ++index) {
        // Both values go in through one arg call, so a "%2" inside a sentence is left as it is and
        // not taken for the place of the file name.
        script += QStringLiteral("(utt.save.wave (utt.synth (Utterance Text %1)) %2 'riff)\n")
                      .arg(schemeString(sentences[index]), schemeString(folder.filePath(QStringLiteral("%1.wav").arg(index))));
    }
    QStringEncoder encoder(voice.encoding.toLatin1().constData());
    if (!encoder.isValid())
        return std::unexpected(Error::failure(QStringLiteral("no %1 encoder for festival").arg(voice.encoding)));
    // The encoder converts only when its result is turned into a QByteArray, so hasError has an
    // answer only after this line. A character outside the voice's character set ends the run
    // here, before festival could speak something else.
    const QByteArray bytes = encoder.encode(script);
    if (encoder.hasError())
        return std::unexpected(Error::failure(QStringLiteral("a sentence for %1 is not %2").arg(voice.name, voice.encoding)));
    const QString scriptPath = folder.filePath(QStringLiteral("sentences.scm"));
    if (VoidResult written = writeFileAtomically(scriptPath, bytes); !written)
        return written;
    if (const Result<QByteArray> ran = toolOutput(QStringLiteral("festival"), {QStringLiteral("-b"), scriptPath}); !ran)
        return std::unexpected(ran.error());
    return {};
}

// Runs flite once per sentence and names the files 0.wav, 1.wav and so on, as festivalFiles does,
// so that the caller reads both alike.
VoidResult fliteFiles(const RealVoice &voice, const QStringList &sentences, const QDir &folder)
{
    for (qsizetype index = 0; index < sentences.size(); ++index) {
        const Result<QByteArray> ran = toolOutput(
            QStringLiteral("flite"), {QStringLiteral("-voice"), voice.name.section(QLatin1Char(':'), 1), QStringLiteral("-t"),
                                      sentences[index], QStringLiteral("-o"), folder.filePath(QStringLiteral("%1.wav").arg(index))});
        if (!ran)
            return std::unexpected(ran.error());
    }
    return {};
}

Result<std::vector<std::vector<qint16>>> realVoiceSentences(const RealVoice &voice, const QStringList &sentences)
{
    // The folder and the files in it go when this object does, so the samples must be read before
    // the function returns.
    QTemporaryDir scratch;
    if (!scratch.isValid())
        return std::unexpected(Error::failure(QStringLiteral("no temporary folder for %1").arg(voice.name)));
    const QDir folder(scratch.path());
    // Whatever is not festival's goes to flite. That holds because the voice comes from
    // findRealVoice, whose table has just these two prefixes.
    const VoidResult made = voice.name.startsWith(QLatin1String("festival:")) ? festivalFiles(voice, sentences, folder)
                                                                              : fliteFiles(voice, sentences, folder);
    if (!made)
        return std::unexpected(Error::failure(QStringLiteral("voice %1: %2").arg(voice.name, made.error().message)));
    std::vector<std::vector<qint16>> sounds;
    for (qsizetype index = 0; index < sentences.size(); ++index) {
        Result<std::vector<qint16>> pcm = resampledFile(folder.filePath(QStringLiteral("%1.wav").arg(index)));
        if (!pcm)
            return std::unexpected(Error::failure(QStringLiteral("voice %1: %2").arg(voice.name, pcm.error().message)));
        // A silent sentence adds an empty entry rather than none, which keeps the sounds in step
        // with the sentences.
        sounds.push_back(levelled(*pcm));
    }
    return sounds;
}

// Null means that the name is for espeak-ng. Only an exact match counts, so a mistyped "flite:"
// name ends up there too. The pointer stays good because the table is static and never changes.
const RealVoice *findRealVoice(const QString &voice)
{
    const std::vector<RealVoice> &voices = realVoices();
    const auto found = std::find_if(voices.begin(), voices.end(), [&](const RealVoice &real) { return real.name == voice; });
    return found == voices.end() ? nullptr : &*found;
}

} // namespace

const std::vector<RealVoice> &realVoices()
{
    static const std::vector<RealVoice> voices{
        {QStringLiteral("flite:awb"), QStringLiteral("en"), QString()},
        {QStringLiteral("flite:rms"), QStringLiteral("en"), QString()},
        {QStringLiteral("flite:slt"), QStringLiteral("en"), QString()},
        {QStringLiteral("flite:kal16"), QStringLiteral("en"), QString()},
        {QStringLiteral("festival:ked_diphone"), QStringLiteral("en"), QStringLiteral("ISO-8859-1")},
        {QStringLiteral("festival:lp_diphone"), QStringLiteral("it"), QStringLiteral("ISO-8859-1")},
        {QStringLiteral("festival:czech_machac"), QStringLiteral("cs"), QStringLiteral("ISO-8859-2")},
        {QStringLiteral("festival:hy_fi_mv_diphone"), QStringLiteral("fi"), QStringLiteral("ISO-8859-1")},
    };
    return voices;
}

QString voiceLanguage(const QString &voice)
{
    const RealVoice *real = findRealVoice(voice);
    return real ? real->language : QStringLiteral("en");
}

// On success there is one sound for each sentence, in the same order, and none is empty.
Result<std::vector<std::vector<qint16>>> speakSentences(const QString &voice, const QStringList &sentences)
{
    std::vector<std::vector<qint16>> sounds;
    if (const RealVoice *real = findRealVoice(voice)) {
        Result<std::vector<std::vector<qint16>>> spoken = realVoiceSentences(*real, sentences);
        if (!spoken)
            return spoken;
        sounds = std::move(*spoken);
    } else {
        for (const QString &sentence : sentences) {
            Result<std::vector<qint16>> pcm = espeakSentence(voice, sentence);
            if (!pcm)
                return std::unexpected(pcm.error());
            sounds.push_back(std::move(*pcm));
        }
    }
    // Only the sound itself: the reference times must be where the voice is heard.
    for (qsizetype index = 0; index < sentences.size(); ++index) {
        std::vector<qint16> &sound = sounds[static_cast<size_t>(index)];
        // Real voices were already trimmed by their own peak before levelling. This second trim,
        // at the common level, puts the edges of all voices under the same threshold.
        sound = trimmed(sound, trimThreshold);
        if (sound.empty())
            return std::unexpected(Error::failure(QStringLiteral("%1 spoke nothing for “%2”").arg(voice, sentences[index])));
    }
    return sounds;
}

// Walks the chunks up to the first "data" chunk. The format chunk is skipped unread, so the caller
// must make sure that the file is 16-bit mono.
Result<std::vector<qint16>> wavePcm(const QByteArray &bytes)
{
    if (bytes.size() < 12 || !bytes.startsWith("RIFF") || bytes.mid(8, 4) != "WAVE")
        return std::unexpected(Error::failure(QStringLiteral("no WAVE data")));
    qsizetype offset = 12;
    while (offset + 8 <= bytes.size()) {
        const QByteArray id = bytes.mid(offset, 4);
        const quint32 size = qFromLittleEndian<quint32>(bytes.constData() + offset + 4);
        offset += 8;
        if (id == "data") {
            const qsizetype available = (bytes.size() - offset) / 2;
            // The smaller count wins. A streamed header may claim 4294967295 bytes where 1000
            // follow, which gives 500 samples; a true size keeps later chunks out of the sound.
            const qsizetype count = std::min<qsizetype>(available, size / 2);
            std::vector<qint16> samples(static_cast<size_t>(count));
            qFromLittleEndian<qint16>(bytes.constData() + offset, count, samples.data());
            return samples;
        }
        // Chunks are padded to an even length, so one of 5 bytes takes up 6.
        offset += size + (size & 1);
    }
    return std::unexpected(Error::failure(QStringLiteral("no sound in the WAVE data")));
}

Result<QByteArray> toolOutput(const QString &program, const QStringList &arguments)
{
    QProcess tool;
    tool.start(program, arguments);
    // The order matters: the exit status and code mean something only once the tool has finished.
    // It gets 10 seconds to start and 10 minutes to finish; if it is still running after that, the
    // QProcess destructor kills it.
    if (!tool.waitForStarted(10000) || !tool.waitForFinished(600000) || tool.exitStatus() != QProcess::NormalExit
        || tool.exitCode() != 0)
        return std::unexpected(Error::failure(QStringLiteral("%1 failed: %2")
                                                  .arg(program, QString::fromLocal8Bit(tool.readAllStandardError()))));
    return tool.readAllStandardOutput();
}
