#pragma once

#include "models/Error.h"

#include <QJsonObject>
#include <QString>

#include <vector>

// Everything the diarization engine needs besides the samples: the analysis sizes, the mel filter bank and
// the calibrated constants. They live as files in the engine's model folder, written there on first use
// and read back on every use, so a damaged folder shows as a failure to load (and is repaired by emptying
// the folder) instead of silently changing the results.
struct DiarizationParameters {
    static constexpr int currentFormatVersion = 8;
    static constexpr auto constantsFileName = "diarization-parameters.json";
    static constexpr auto filterBankFileName = "mel-filter-bank.f32";

    int formatVersion = currentFormatVersion;
    int sampleRate = 16000;
    // Analysis frames: 25 ms, every 10 ms, padded to the transform size.
    int frameLength = 400;
    int frameHop = 160;
    int fftSize = 512;
    int melBandCount = 40;
    // The cepstral coefficients kept (c0, the loudness, says nothing about who speaks).
    int firstCepstrum = 1;
    int lastCepstrum = 19;

    // Voice activity: a frame is speech when it is this much above the file's noise floor and above the
    // absolute floor; pauses up to the bridged length do not end a speech stretch. A wider margin loses the
    // quieter half of speech in a noisy room, and the stretches it breaks up no longer hold whole windows.
    double speechMarginDecibels = 8; // calibrated: scripts/diarization-calibration/results.txt
    double quietestSpeechDecibels = -55;
    // A frame less far above the floor is speech too where the level averaged over a few syllables is this
    // far above its own floor: a quiet voice in a crowd or under music.
    double quietSpeechMarginDecibels = 3;
    double longestBridgedPauseSeconds = 0.2;
    double shortestStretchSeconds = 0.1;

    // Speaker changes and voice models are used in recordings with at least this much speech.
    double shortestMeetingSpeechSeconds = 300;
    // Speaker changes inside a stretch: the seconds compared on either side of a frame, and the weight of the
    // information criterion's penalty against a change there.
    double changeWindowSeconds = 1.0;
    double changePenaltyWeight = 1.1; // chosen on generated meetings of calibration voices (calibrate_diarization sweep)

    // Speaker windows inside the speech stretches, and the frames of a window that describe its voice.
    double windowSeconds = 3.0;
    double windowHopSeconds = 1.5;
    // Only the frames of a window within this range of its loudest describe its voice: under music or a crowd
    // the quieter frames are more the background's than the voice's.
    double loudestFrameRangeDecibels = 8; // chosen on generated meetings of calibration voices (calibrate_diarization sweep)
    // Windows shorter than this (from short stretches) describe a voice too loosely to shape the groups;
    // they take the speaker nearest to them afterwards.
    double shortestClusteredWindowSeconds = 1.5;

    // Clustering: the windows' tree is first cut into one group per this many windows, within the given
    // bounds; groups are then joined while the information criterion, its penalty scaled by this weight,
    // prefers one speaker for them. The weight stands for the frames not being independent: each overlaps
    // the next ones, so a recording holds fewer independent observations than frames.
    int windowsPerInitialGroup = 4;
    int mostInitialGroups = 256;
    double bicPenaltyWeight = 2.6; // calibrated: scripts/diarization-calibration/results.txt
    // The criterion weighs two groups as if they held at most this much speech between them: past that, more
    // frames of the same voices would make ever smaller differences count, and a long recording would split
    // one voice into several.
    double criterionSpeechSeconds = 120; // chosen on generated meetings of calibration voices (calibrate_diarization sweep)
    // A recording with fewer voting windows than this (about half a minute of speech) has too few frames for
    // the criterion to tell two voices apart: its tree is cut at the average cosine distance at which two
    // groups count as different speakers, and a group with less than the given share of the windows is
    // taken for a stray part of a larger one.
    int shortestCriterionWindows = 16;
    double clusterCutDistance = 0.095; // calibrated: scripts/diarization-calibration/results.txt
    double smallClusterFraction = 0.10;

    // Speech given to speakers frame by frame by voice models: this many passes of fitting the models and
    // finding the likeliest path through them, at this price (in log-likelihood) for every change of speaker;
    // a speaker heard for less than the given time gets no model of its own.
    int resegmentationPasses = 3;
    double speakerChangePrice = 40;
    double smallestModelSeconds = 4;
    // Only the frames of a speech stretch within this range of its loudest shape the voice models and choose a
    // speaker; the others follow their neighbours. Narrowed as far as the windows' range, the models gain
    // nothing under music and lose ground where one voice is much louder than the others.
    double voiceModelFrameRangeDecibels = 20; // chosen on generated meetings of calibration voices (calibrate_diarization sweep)
    // A speaker who never speaks this long without a break is taken for two voices at once or the seams
    // between voices, and its frames go to the others.
    double shortestVoiceTurnSeconds = 4;
    // ... and so is a speaker with more than this share of its speech in turns no longer than the given
    // length that lead from one other voice's turn straight into another's: the seams where two people talk
    // at once.
    double longestOverlapSeconds = 3;
    double overlapSpeakerShare = 0.5;
    // Two speakers of a recording with voice models whose windows lie closer than this (half the squared
    // distance between the means of their unit embeddings) are one voice and join.
    double speakerMergeDistance = 0.025; // chosen on generated meetings of calibration voices (calibrate_diarization sweep)
    // Two speakers of such a recording that hand over to each other more often than this, per second of the
    // lesser one's speech, are one voice split by its models, and join.
    double speakerHandoversPerSecond = 0.7; // chosen on generated meetings of calibration voices (calibrate_diarization sweep)
    // ... provided their windows lie closer than this (measured as for speakerMergeDistance): two people's
    // voices hand over as often where one of them is left in short pieces beside the other.
    double alternatingMergeDistance = 0.125; // chosen on generated meetings of calibration voices (calibrate_diarization sweep)

    // Pauses up to this length between two stretches of the same speaker belong to that speaker's turn.
    double longestSmoothedGapSeconds = 0.5;

    // melBandCount rows of fftSize / 2 + 1 weights over the power spectrum.
    std::vector<float> melFilterBank;

    int spectrumSize() const { return fftSize / 2 + 1; }
    int cepstrumCount() const { return lastCepstrum - firstCepstrum + 1; }

    // The built-in, calibrated set with its filter bank.
    static DiarizationParameters standard();

    // Reads the set from `folder`, first writing the built-in set there when the folder holds none.
    static Result<DiarizationParameters> loadOrCreate(const QString &folder);
    static Result<DiarizationParameters> load(const QString &folder);
    VoidResult write(const QString &folder) const;

    bool operator==(const DiarizationParameters &) const = default;
};
