/*
 * Builds the diarization engine's parameter set, stores it in a folder and reads it back with
 * checks. The set is kept as two files: a JSON object of constants and the raw filter bank
 * weights, tied together by the bank's SHA-256 digest inside the JSON. Control normally enters
 * through loadOrCreate, which writes the standard set when the constants file is absent and then
 * goes through load in either case. Loading runs from the format version to the single values,
 * their ranges and relations, and last the bank, whose expected size depends on values already
 * checked. Failures come back as error results, and no partly filled set is returned.
 */
#include "diarization/DiarizationParameters.h"

#include "diarization/GaussianStatistics.h"
#include "models/JsonReader.h"
#include "models/Sha256.h"
#include "platform/FileContents.h"
#include "platform/FileIdentity.h"

#include <QDir>
#include <QJsonDocument>
#include <QtEndian>

#include <cmath>
#include <cstring>

namespace {

// The outer edges of the whole bank: the first band starts to rise at the lower one and the last
// band falls to zero at the upper one. The upper edge lies below 8000 Hz, the highest frequency
// that 16 kHz samples can carry.
constexpr double lowestMelHz = 20;
constexpr double highestMelHz = 7600;

// Roughly linear at low frequencies and logarithmic above: 20 Hz gives about 31.7, 1000 Hz about
// 1000 and 7600 Hz about 2787. Equal steps in this scale therefore become wider bands in hertz as
// the frequency rises.
double hzToMel(double hz)
{
    return 1127.0 * std::log(1.0 + hz / 700.0);
}

// Triangular bands evenly spaced on the mel scale, each rising from its lower neighbour's centre to its own
// and falling to its upper neighbour's, weighed at every bin of the power spectrum.
std::vector<float> makeMelFilterBank(int bandCount, int fftSize, int sampleRate)
{
    // A real signal's spectrum mirrors itself, so half the transform plus the bins at zero and at
    // half the sample rate hold all of it: 512 gives 257. This must agree with spectrumSize(),
    // from which load works out the expected file size.
    const int bins = fftSize / 2 + 1;
    std::vector<float> bank(static_cast<size_t>(bandCount * bins), 0.0f);
    const double lowMel = hzToMel(lowestMelHz);
    // Bands overlap by half, so 40 bands need 42 corner points and 41 steps between them. With the
    // standard sizes a step is about 67.2 mel, and the last band's right corner lands on the
    // highest frequency.
    const double melStep = (hzToMel(highestMelHz) - lowMel) / (bandCount + 1);
    for (int band = 0; band < bandCount; ++band) {
        const double left = lowMel + band * melStep;
        const double centre = left + melStep;
        const double right = centre + melStep;
        for (int bin = 0; bin < bins; ++bin) {
            // Bin spacing is the sample rate over the transform size, 31.25 Hz for 16000 and 512.
            // The triangles are straight in mel, not in hertz, so each bin is converted before it
            // is weighed.
            const double mel = hzToMel(double(bin) * sampleRate / fftSize);
            double weight = 0;
            // Bins on or outside the outer corners keep weight 0, and a bin exactly at the centre
            // gets 1, so weights stay within the 0 to 1 that load insists on. In the first
            // standard band, from about 31.7 over 98.9 to 166.1 mel, bin 1 lies near 49.2 and gets
            // about 0.26, while bin 3 near 141.7 is on the falling side and gets about 0.36.
            if (mel > left && mel <= centre)
                weight = (mel - left) / (centre - left);
            else if (mel > centre && mel < right)
                weight = (right - mel) / (right - centre);
            // Row by row, one band after another; load restores the weights in this same order
            // without any index in the file.
            bank[static_cast<size_t>(band * bins + bin)] = static_cast<float>(weight);
        }
    }
    return bank;
}

// The bytes are little-endian whatever the machine, so the file and its digest mean the same on
// every platform. The array can start uninitialised because the conversion fills all of it.
QByteArray filterBankBytes(const std::vector<float> &bank)
{
    QByteArray bytes(static_cast<qsizetype>(bank.size() * sizeof(float)), Qt::Uninitialized);
    qToLittleEndian<float>(bank.data(), static_cast<qsizetype>(bank.size()), bytes.data());
    return bytes;
}

// Gives load's failures one common opening, whether a file cannot be read, cannot be parsed or
// holds unusable values.
Error damaged(const QString &reason)
{
    return Error::failure(QStringLiteral("The diarization parameters are damaged: %1").arg(reason));
}

// The keys here and those read in load must stay the same set: a key missing from this list makes
// load fail on the folder just written. The bank itself stays out of the JSON and is represented
// by its digest alone.
QJsonObject constantsJson(const DiarizationParameters &parameters, const QString &filterBankDigest)
{
    return {
        {QStringLiteral("formatVersion"), parameters.formatVersion},
        {QStringLiteral("sampleRate"), parameters.sampleRate},
        {QStringLiteral("frameLength"), parameters.frameLength},
        {QStringLiteral("frameHop"), parameters.frameHop},
        {QStringLiteral("fftSize"), parameters.fftSize},
        {QStringLiteral("melBandCount"), parameters.melBandCount},
        {QStringLiteral("firstCepstrum"), parameters.firstCepstrum},
        {QStringLiteral("lastCepstrum"), parameters.lastCepstrum},
        {QStringLiteral("speechMarginDecibels"), parameters.speechMarginDecibels},
        {QStringLiteral("quietestSpeechDecibels"), parameters.quietestSpeechDecibels},
        {QStringLiteral("quietSpeechMarginDecibels"), parameters.quietSpeechMarginDecibels},
        {QStringLiteral("longestBridgedPauseSeconds"), parameters.longestBridgedPauseSeconds},
        {QStringLiteral("shortestStretchSeconds"), parameters.shortestStretchSeconds},
        {QStringLiteral("shortestMeetingSpeechSeconds"), parameters.shortestMeetingSpeechSeconds},
        {QStringLiteral("changeWindowSeconds"), parameters.changeWindowSeconds},
        {QStringLiteral("changePenaltyWeight"), parameters.changePenaltyWeight},
        {QStringLiteral("windowSeconds"), parameters.windowSeconds},
        {QStringLiteral("windowHopSeconds"), parameters.windowHopSeconds},
        {QStringLiteral("loudestFrameRangeDecibels"), parameters.loudestFrameRangeDecibels},
        {QStringLiteral("shortestClusteredWindowSeconds"), parameters.shortestClusteredWindowSeconds},
        {QStringLiteral("windowsPerInitialGroup"), parameters.windowsPerInitialGroup},
        {QStringLiteral("mostInitialGroups"), parameters.mostInitialGroups},
        {QStringLiteral("bicPenaltyWeight"), parameters.bicPenaltyWeight},
        {QStringLiteral("criterionSpeechSeconds"), parameters.criterionSpeechSeconds},
        {QStringLiteral("shortestCriterionWindows"), parameters.shortestCriterionWindows},
        {QStringLiteral("clusterCutDistance"), parameters.clusterCutDistance},
        {QStringLiteral("smallClusterFraction"), parameters.smallClusterFraction},
        {QStringLiteral("resegmentationPasses"), parameters.resegmentationPasses},
        {QStringLiteral("speakerChangePrice"), parameters.speakerChangePrice},
        {QStringLiteral("smallestModelSeconds"), parameters.smallestModelSeconds},
        {QStringLiteral("voiceModelFrameRangeDecibels"), parameters.voiceModelFrameRangeDecibels},
        {QStringLiteral("shortestVoiceTurnSeconds"), parameters.shortestVoiceTurnSeconds},
        {QStringLiteral("longestOverlapSeconds"), parameters.longestOverlapSeconds},
        {QStringLiteral("overlapSpeakerShare"), parameters.overlapSpeakerShare},
        {QStringLiteral("speakerMergeDistance"), parameters.speakerMergeDistance},
        {QStringLiteral("speakerHandoversPerSecond"), parameters.speakerHandoversPerSecond},
        {QStringLiteral("alternatingMergeDistance"), parameters.alternatingMergeDistance},
        {QStringLiteral("longestSmoothedGapSeconds"), parameters.longestSmoothedGapSeconds},
        {QStringLiteral("melFilterBankSha256"), filterBankDigest},
    };
}

// The sizes the engine's arithmetic relies on; anything else is a damaged (or foreign) file.
std::optional<QString> implausibility(const DiarizationParameters &p)
{
    // A power of two has a single bit set, so taking one away clears it and shares no bit with the
    // original: 512 & 511 is 0, while 384 & 383 is 256. The test for a positive size comes first
    // because 0 would pass the bit test.
    const bool powerOfTwo = p.fftSize > 0 && (p.fftSize & (p.fftSize - 1)) == 0;
    if (p.sampleRate != 16000)
        return QStringLiteral("the sample rate is not 16 kHz");
    // A frame has to fit into the transform that it is padded to, and a hop no longer than the
    // frame leaves no samples between frames unread.
    if (!powerOfTwo || p.fftSize < 64 || p.fftSize > 8192 || p.frameLength < 16 || p.frameLength > p.fftSize
        || p.frameHop < 1 || p.frameHop > p.frameLength)
        return QStringLiteral("the frame sizes do not fit together");
    // Cepstrum indices count from 0, so the last one must stay below the band count. The number
    // kept is also bounded by GaussianModel::largestDimension, because logLikelihood centres a
    // frame in a stack array of that size and would write past its end.
    if (p.melBandCount < 2 || p.melBandCount > 256 || p.firstCepstrum < 0 || p.lastCepstrum < p.firstCepstrum
        || p.lastCepstrum >= p.melBandCount || p.cepstrumCount() > GaussianModel::largestDimension)
        return QStringLiteral("the cepstral sizes do not fit together");
    // One hop in seconds, 160 / 16000 = 0.01 with the standard sizes. The division relies on the
    // sample rate having been checked above. The limits below make a window and its hop span at
    // least one frame step, and a change window at least two.
    const double frameSeconds = double(p.frameHop) / p.sampleRate;
    if (!(p.windowSeconds >= frameSeconds && p.windowSeconds <= 600 && p.windowHopSeconds >= frameSeconds
          && p.windowHopSeconds <= p.windowSeconds && p.changeWindowSeconds >= 2 * frameSeconds
          && p.changeWindowSeconds <= 60))
        return QStringLiteral("the window sizes do not fit together");
    for (double value : {p.speechMarginDecibels, p.quietSpeechMarginDecibels, p.loudestFrameRangeDecibels,
                         p.voiceModelFrameRangeDecibels, p.longestBridgedPauseSeconds,
                         p.shortestStretchSeconds, p.longestSmoothedGapSeconds, p.shortestClusteredWindowSeconds,
                         p.smallestModelSeconds, p.speakerChangePrice, p.shortestVoiceTurnSeconds, p.longestOverlapSeconds,
                         p.shortestMeetingSpeechSeconds}) {
        // Written as a negated range so that a NaN, for which every comparison is false, is
        // rejected; the plain form "value < 0 || value > 1000" would let it through. The other
        // floating-point checks here follow the same pattern. Zero is allowed for these values.
        if (!(value >= 0 && value <= 1000))
            return QStringLiteral("a length or level is out of range");
    }
    if (!(p.quietestSpeechDecibels >= -200 && p.quietestSpeechDecibels <= 0))
        return QStringLiteral("the quietest speech level is out of range");
    // The group ceiling may not be lower than the window count at which the criterion takes over.
    // Penalty weights, the cut distance and the handover rate must be above zero, whereas the
    // merge distances may be zero. The distances are bounded by 2, the largest value a cosine
    // distance can take.
    if (p.windowsPerInitialGroup < 1 || p.shortestCriterionWindows < 1 || p.mostInitialGroups < p.shortestCriterionWindows
        || p.mostInitialGroups > 1024 || !(p.bicPenaltyWeight > 0 && p.bicPenaltyWeight <= 100)
        || !(p.changePenaltyWeight > 0 && p.changePenaltyWeight <= 100)
        || p.resegmentationPasses < 0 || p.resegmentationPasses > 100
        || !(p.criterionSpeechSeconds >= 1 && p.criterionSpeechSeconds <= 1e6)
        || !(p.clusterCutDistance > 0 && p.clusterCutDistance < 2) || !(p.speakerMergeDistance >= 0 && p.speakerMergeDistance < 2)
        || !(p.alternatingMergeDistance >= 0 && p.alternatingMergeDistance <= 2)
        || !(p.smallClusterFraction >= 0 && p.smallClusterFraction < 1)
        || !(p.overlapSpeakerShare >= 0 && p.overlapSpeakerShare <= 1)
        || !(p.speakerHandoversPerSecond > 0 && p.speakerHandoversPerSecond <= 1000))
        return QStringLiteral("a clustering constant is out of range");
    return std::nullopt;
}

} // namespace

DiarizationParameters DiarizationParameters::standard()
{
    // The constants come from the member initialisers in the header, but those leave the filter
    // bank empty, so a default-constructed set is not complete until the bank is computed from its
    // own sizes.
    DiarizationParameters parameters;
    parameters.melFilterBank = makeMelFilterBank(parameters.melBandCount, parameters.fftSize, parameters.sampleRate);
    return parameters;
}

VoidResult DiarizationParameters::write(const QString &folder) const
{
    const QByteArray bank = filterBankBytes(melFilterBank);
    // The filter bank goes first: the constants file names its digest, so a folder interrupted between the
    // two writes holds no constants file and is simply written again.
    if (VoidResult written = writeFileAtomically(QDir(folder).filePath(QLatin1String(filterBankFileName)), bank);
        !written)
        return written;
    // The digest is taken from the very bytes handed to the first write, so the two files agree as
    // long as neither is changed afterwards.
    const QByteArray constants = QJsonDocument(constantsJson(*this, sha256Hex(bank))).toJson(QJsonDocument::Indented);
    return writeFileAtomically(QDir(folder).filePath(QLatin1String(constantsFileName)), constants);
}

Result<DiarizationParameters> DiarizationParameters::load(const QString &folder)
{
    // A missing or unreadable file is reported as damage as well; creating the files is left to
    // loadOrCreate.
    const Result<QByteArray> constantsBytes = readFileContents(QDir(folder).filePath(QLatin1String(constantsFileName)));
    if (!constantsBytes)
        return std::unexpected(damaged(constantsBytes.error().message));
    const Result<QJsonObject> object = parseJsonObject(*constantsBytes);
    if (!object)
        return std::unexpected(damaged(object.error().message));

    JsonReader reader(*object);
    DiarizationParameters p;
    p.formatVersion = static_cast<int>(reader.requiredInteger(QStringLiteral("formatVersion")));
    // Checked before the other keys are read, so a file of another format is reported by its
    // version and not by whichever key it lacks. When the version itself could not be read, the
    // reader's own failure is reported further down instead.
    if (!reader.failed() && p.formatVersion != currentFormatVersion)
        return std::unexpected(damaged(QStringLiteral("format version %1 is not %2").arg(p.formatVersion).arg(currentFormatVersion)));
    // Bounds the 64-bit value before it is narrowed to int. Without the check 4294983296, which is
    // 2^32 + 16000, would wrap round to a plausible sample rate of 16000. A value out of range is
    // still returned, but the failure recorded in the reader stops load before it is used.
    auto integer = [&](const char *key) {
        const qint64 value = reader.requiredInteger(QLatin1String(key));
        if (value < -1000000 || value > 1000000)
            reader.fail(QStringLiteral("The value of \"%1\" is out of range.").arg(QLatin1String(key)));
        return static_cast<int>(value);
    };
    p.sampleRate = integer("sampleRate");
    p.frameLength = integer("frameLength");
    p.frameHop = integer("frameHop");
    p.fftSize = integer("fftSize");
    p.melBandCount = integer("melBandCount");
    p.firstCepstrum = integer("firstCepstrum");
    p.lastCepstrum = integer("lastCepstrum");
    p.speechMarginDecibels = reader.requiredDouble(QStringLiteral("speechMarginDecibels"));
    p.quietestSpeechDecibels = reader.requiredDouble(QStringLiteral("quietestSpeechDecibels"));
    p.quietSpeechMarginDecibels = reader.requiredDouble(QStringLiteral("quietSpeechMarginDecibels"));
    p.longestBridgedPauseSeconds = reader.requiredDouble(QStringLiteral("longestBridgedPauseSeconds"));
    p.shortestStretchSeconds = reader.requiredDouble(QStringLiteral("shortestStretchSeconds"));
    p.shortestMeetingSpeechSeconds = reader.requiredDouble(QStringLiteral("shortestMeetingSpeechSeconds"));
    p.changeWindowSeconds = reader.requiredDouble(QStringLiteral("changeWindowSeconds"));
    p.changePenaltyWeight = reader.requiredDouble(QStringLiteral("changePenaltyWeight"));
    p.windowSeconds = reader.requiredDouble(QStringLiteral("windowSeconds"));
    p.windowHopSeconds = reader.requiredDouble(QStringLiteral("windowHopSeconds"));
    p.loudestFrameRangeDecibels = reader.requiredDouble(QStringLiteral("loudestFrameRangeDecibels"));
    p.shortestClusteredWindowSeconds = reader.requiredDouble(QStringLiteral("shortestClusteredWindowSeconds"));
    p.windowsPerInitialGroup = integer("windowsPerInitialGroup");
    p.mostInitialGroups = integer("mostInitialGroups");
    p.bicPenaltyWeight = reader.requiredDouble(QStringLiteral("bicPenaltyWeight"));
    p.criterionSpeechSeconds = reader.requiredDouble(QStringLiteral("criterionSpeechSeconds"));
    p.shortestCriterionWindows = integer("shortestCriterionWindows");
    p.clusterCutDistance = reader.requiredDouble(QStringLiteral("clusterCutDistance"));
    p.smallClusterFraction = reader.requiredDouble(QStringLiteral("smallClusterFraction"));
    p.resegmentationPasses = integer("resegmentationPasses");
    p.speakerChangePrice = reader.requiredDouble(QStringLiteral("speakerChangePrice"));
    p.smallestModelSeconds = reader.requiredDouble(QStringLiteral("smallestModelSeconds"));
    p.voiceModelFrameRangeDecibels = reader.requiredDouble(QStringLiteral("voiceModelFrameRangeDecibels"));
    p.shortestVoiceTurnSeconds = reader.requiredDouble(QStringLiteral("shortestVoiceTurnSeconds"));
    p.longestOverlapSeconds = reader.requiredDouble(QStringLiteral("longestOverlapSeconds"));
    p.overlapSpeakerShare = reader.requiredDouble(QStringLiteral("overlapSpeakerShare"));
    p.speakerMergeDistance = reader.requiredDouble(QStringLiteral("speakerMergeDistance"));
    p.speakerHandoversPerSecond = reader.requiredDouble(QStringLiteral("speakerHandoversPerSecond"));
    p.alternatingMergeDistance = reader.requiredDouble(QStringLiteral("alternatingMergeDistance"));
    p.longestSmoothedGapSeconds = reader.requiredDouble(QStringLiteral("longestSmoothedGapSeconds"));
    const QString digest = reader.requiredString(QStringLiteral("melFilterBankSha256"));
    // One test covers all the reads above, so none of them needs its own. It has to come before
    // the plausibility check, which would otherwise judge values that were never properly read.
    if (reader.failed())
        return std::unexpected(damaged(reader.error().message));
    if (const std::optional<QString> problem = implausibility(p))
        return std::unexpected(damaged(*problem));

    const Result<QByteArray> bank = readFileContents(QDir(folder).filePath(QLatin1String(filterBankFileName)));
    if (!bank)
        return std::unexpected(damaged(bank.error().message));
    // The count follows from sizes that have just passed the plausibility check: 40 bands of 257
    // bins make 10280 weights, or 41120 bytes.
    const qsizetype weights = qsizetype(p.melBandCount) * p.spectrumSize();
    // The size is compared as well as the digest, because a matching digest says nothing about
    // whether the bank fits the band count and transform size in the JSON. The conversion below
    // reads exactly this many weights and would run past the end of a shorter file.
    if (bank->size() != weights * qsizetype(sizeof(float)) || sha256Hex(*bank) != digest)
        return std::unexpected(damaged(QStringLiteral("the mel filter bank does not match its digest")));
    p.melFilterBank.resize(static_cast<size_t>(weights));
    qFromLittleEndian<float>(bank->constData(), weights, p.melFilterBank.data());
    // The digest shows that the two files belong together, not that the numbers are usable, so
    // each weight is checked too. A NaN also fails this test.
    for (float weight : p.melFilterBank) {
        if (!(weight >= 0 && weight <= 1))
            return std::unexpected(damaged(QStringLiteral("a mel filter weight is out of range")));
    }
    return p;
}

Result<DiarizationParameters> DiarizationParameters::loadOrCreate(const QString &folder)
{
    // The constants file alone decides whether the folder counts as filled. A folder holding just
    // a filter bank gets both files written, while one with constants but a missing or altered
    // bank is left as it is and fails in load.
    if (!pathExists(QDir(folder).filePath(QLatin1String(constantsFileName)))) {
        // A failed write is passed on unchanged, without the wording about damage, since nothing
        // has been read yet.
        if (VoidResult written = standard().write(folder); !written)
            return std::unexpected(written.error());
    }
    // A set written a moment ago is read back too, so the first use passes the same checks as
    // later ones.
    return load(folder);
}
