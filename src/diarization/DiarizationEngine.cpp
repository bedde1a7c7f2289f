/*
 * Works out who speaks when in a recording and returns segments in seconds, each with a speaker
 * number. Levels give the speech stretches, whose cepstra are standardised, cut into windows and
 * clustered; the window labels then become spans of frames and at last segments. Recordings with
 * enough speech also go through a split at speaker changes before the windows and a settling step
 * after clustering. Up to that last conversion, positions are frame numbers that index levels and
 * features alike. A step that fails or is cancelled ends the run with its error.
 */
#include "diarization/DiarizationEngine.h"

#include "diarization/MelCepstrum.h"
#include "diarization/SpeakerChanges.h"
#include "diarization/SpeakerClustering.h"
#include "diarization/SpeakerMerging.h"
#include "diarization/SpeakerResegmentation.h"
#include "diarization/SpeakerWindows.h"
#include "diarization/VoiceActivity.h"

#include <algorithm>
#include <cmath>

namespace {

// Counted in speech frames across stretches, so many short stretches cannot put off a check for a
// stop.
constexpr int framesBetweenStopChecks = 2048;

// Mel cepstra of every frame inside a speech stretch, each coefficient brought to zero mean and unit
// variance over the file's speech, so that the recording's channel and level weigh the same for everyone
// and every coefficient counts alike.
Result<std::vector<float>> standardisedFeatures(std::span<const float> samples, int frameCount,
                                                const std::vector<SpeechStretch> &stretches,
                                                const DiarizationParameters &parameters, std::stop_token stopToken)
{
    MelCepstrum cepstrum(parameters);
    // The later steps read these rows with p.cepstrumCount() as their width, so the two counts
    // must agree.
    const auto count = static_cast<size_t>(cepstrum.coefficientCount());
    // Silent frames have rows too, left at zero, so a frame number finds its row without a lookup.
    std::vector<float> features(static_cast<size_t>(frameCount) * count, 0.0f);
    std::vector<double> sums(count, 0.0);
    std::vector<double> squares(count, 0.0);
    size_t speechFrames = 0;
    int sinceCheck = 0;
    for (const SpeechStretch &stretch : stretches) {
        for (int frame = stretch.firstFrame; frame < stretch.endFrame; ++frame) {
            if (++sinceCheck == framesBetweenStopChecks) {
                sinceCheck = 0;
                if (stopToken.stop_requested())
                    return std::unexpected(Error::cancelled());
            }
            const size_t start = static_cast<size_t>(frame) * parameters.frameHop;
            float *row = features.data() + static_cast<size_t>(frame) * count;
            // The sample just before the frame goes along with it; the very first frame has none
            // and gets 0.
            cepstrum.compute(samples.data() + start, start > 0 ? samples[start - 1] : 0.0f, row);
            for (size_t index = 0; index < count; ++index) {
                sums[index] += row[index];
                squares[index] += double(row[index]) * row[index];
            }
            ++speechFrames;
        }
    }
    // Without speech there is nothing to average, and the divisions below would be by zero.
    if (speechFrames == 0)
        return features;
    std::vector<float> means(count);
    std::vector<float> scales(count);
    for (size_t index = 0; index < count; ++index) {
        const double mean = sums[index] / double(speechFrames);
        // The mean of the squares less the square of the mean: values 1 and 3 give 5 - 4 = 1.
        const double variance = squares[index] / double(speechFrames) - mean * mean;
        means[index] = static_cast<float>(mean);
        // A coefficient that hardly varies gets scale 0 and becomes 0 in every speech frame,
        // instead of being blown up by a tiny divisor. A variance of 4 gives 0.5, so a value 3
        // above the mean becomes 1.5.
        scales[index] = variance > 1e-12 ? static_cast<float>(1.0 / std::sqrt(variance)) : 0.0f;
    }
    // A second pass, as the means are known only once all speech has been read.
    for (const SpeechStretch &stretch : stretches) {
        for (int frame = stretch.firstFrame; frame < stretch.endFrame; ++frame) {
            float *row = features.data() + static_cast<size_t>(frame) * count;
            for (size_t index = 0; index < count; ++index)
                row[index] = (row[index] - means[index]) * scales[index];
        }
    }
    return features;
}

// Every frame of a stretch takes the speaker of the window whose share it is; runs of one speaker join.
std::vector<LabelledSpan> labelledSpans(const std::vector<SpeechStretch> &shares, const std::vector<int> &labels)
{
    std::vector<LabelledSpan> spans;
    for (size_t index = 0; index < shares.size(); ++index) {
        const SpeechStretch &share = shares[index];
        if (share.endFrame <= share.firstFrame)
            continue;
        // Only spans that touch are joined: 0–10 and 10–20 of one speaker become 0–20, while 12–20
        // would stay apart. Short gaps are closed later, in diarize.
        if (!spans.empty() && spans.back().speaker == labels[index] && spans.back().endFrame == share.firstFrame)
            spans.back().endFrame = share.endFrame;
        else
            spans.push_back({share.firstFrame, share.endFrame, labels[index]});
    }
    return spans;
}

} // namespace

DiarizationEngine::DiarizationEngine(DiarizationParameters parameters)
    : m_parameters(std::move(parameters))
{
}

Result<DiarizationEngine> DiarizationEngine::create(const QString &modelFolder)
{
    Result<DiarizationParameters> parameters = DiarizationParameters::loadOrCreate(modelFolder);
    if (!parameters)
        return std::unexpected(parameters.error());
    return DiarizationEngine(std::move(*parameters));
}

Result<std::vector<DiarizationEngineSegment>> DiarizationEngine::diarize(std::span<const float> samples,
                                                                          std::stop_token stopToken) const
{
    const DiarizationParameters &p = m_parameters;
    Result<std::vector<float>> levels = VoiceActivity::frameLevels(samples, p, stopToken);
    if (!levels)
        return std::unexpected(levels.error());
    const std::vector<SpeechStretch> stretches = VoiceActivity::speechStretches(*levels, p);
    // A recording without speech is a success with no segments, not an error.
    if (stretches.empty())
        return std::vector<DiarizationEngineSegment>{};

    Result<std::vector<float>> features =
        standardisedFeatures(samples, static_cast<int>(levels->size()), stretches, p, stopToken);
    if (!features)
        return std::unexpected(features.error());
    // Changes and voice models pay off in meetings; in a conversation of a minute or two the extra cuts leave
    // too few whole windows, and one voice comes out as two.
    int speechFrames = 0;
    for (const SpeechStretch &stretch : stretches)
        speechFrames += stretch.frameCount();
    // Speech alone counts, not the length of the recording: with a hop of 160 samples at 16000 Hz,
    // 12000 speech frames make 120 seconds.
    const bool meeting = speechFrames * double(p.frameHop) / p.sampleRate >= p.shortestMeetingSpeechSeconds;
    const Result<std::vector<SpeechStretch>> turns =
        meeting ? SpeakerChanges::split(stretches, *features, p.cepstrumCount(), p, stopToken) : stretches;
    if (!turns)
        return std::unexpected(turns.error());
    const std::vector<SpeakerWindow> windows = SpeakerWindows::place(*turns, p);
    // Shares and labels are matched by index in labelledSpans, so the order of the windows must be
    // kept from here on.
    const std::vector<SpeechStretch> shares = SpeakerWindows::shares(windows, *turns);
    const std::vector<float> embeddings =
        SpeakerWindows::embeddings(windows, *features, p.cepstrumCount(), *levels, p.loudestFrameRangeDecibels);
    const std::vector<GaussianStatistics> statistics =
        SpeakerWindows::statistics(windows, shares, *features, p.cepstrumCount(), *levels, p.loudestFrameRangeDecibels);

    const double secondsPerFrame = double(p.frameHop) / p.sampleRate;
    std::vector<bool> voting(windows.size());
    // The small allowance keeps a window of exactly the shortest length voting when rounding puts
    // its product a hair below the limit.
    for (size_t index = 0; index < windows.size(); ++index)
        voting[index] = (windows[index].endFrame - windows[index].firstFrame) * secondsPerFrame
            >= p.shortestClusteredWindowSeconds - 1e-9;
    Result<std::vector<int>> labels =
        SpeakerClustering::cluster(embeddings, 2 * p.cepstrumCount(), statistics, voting, p, stopToken);
    if (!labels)
        return std::unexpected(labels.error());
    std::vector<LabelledSpan> spans = labelledSpans(shares, *labels);
    // Rounded rather than cut off, so that 0.5 seconds at 0.01 seconds a frame is 50 frames even
    // if the division falls just short.
    const int smoothedGap = static_cast<int>(std::lround(p.longestSmoothedGapSeconds / secondsPerFrame));
    if (meeting) {
        // Settling is given the uncut speech stretches, not the turns, along with the spans it is
        // to revise.
        Result<std::vector<LabelledSpan>> settled =
            SpeakerMerging::settle(stretches, spans, *features, *levels,
                                   WindowVoices{windows, embeddings, 2 * p.cepstrumCount(), voting}, p, stopToken);
        if (!settled)
            return std::unexpected(settled.error());
        spans = std::move(*settled);
    }

    // A frame's span of time is its hop, centred in the frame.
    const double firstFrameStart = 0.5 * double(p.frameLength - p.frameHop) / p.sampleRate;
    // With frames of 400 samples and a hop of 160 at 16000 Hz, frame 100 starts at 0.0075 + 1 =
    // 1.0075 seconds. End frames are exclusive, so the same formula gives the end of the last
    // frame's hop.
    auto seconds = [&](int frame) { return static_cast<float>(firstFrameStart + frame * secondsPerFrame); };

    std::vector<DiarizationEngineSegment> segments;
    int lastEndFrame = 0;
    for (const LabelledSpan &span : spans) {
        // Closes short pauses within one voice: with a limit of 50 frames, spans 0–100 and 130–200
        // of one speaker become one segment. A span of another speaker between them prevents this,
        // since only the last segment is compared. The gap is measured in whole frames, free of
        // the rounding of seconds.
        if (!segments.empty() && segments.back().speakerIds.front() == span.speaker
            && span.firstFrame - lastEndFrame <= smoothedGap) {
            segments.back().endSeconds = seconds(span.endFrame);
        } else {
            segments.push_back({seconds(span.firstFrame), seconds(span.endFrame), {span.speaker}});
        }
        lastEndFrame = span.endFrame;
    }
    return segments;
}
