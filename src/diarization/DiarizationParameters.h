#pragma once

#include "Error.h"

#include <QJsonObject>
#include <QString>

#include <vector>

// Everything the diarization engine needs besides the samples: the analysis sizes, the mel filter bank and
// the calibrated constants. They live as files in the engine's model folder, written there on first use
// and read back on every use, so a damaged folder shows as a failure to load (and is repaired by emptying
// the folder) instead of silently changing the results.
struct DiarizationParameters {
    static constexpr int currentFormatVersion = 1;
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
    // absolute floor; pauses up to the bridged length do not end a speech stretch.
    double speechMarginDecibels = 15;
    double quietestSpeechDecibels = -55;
    double longestBridgedPauseSeconds = 0.2;
    double shortestStretchSeconds = 0.1;

    // Speaker windows inside the speech stretches, and the frames of a window that describe its voice.
    double windowSeconds = 3.0;
    double windowHopSeconds = 1.5;
    double loudestFrameRangeDecibels = 20;
    // Windows shorter than this (from short stretches) describe a voice too loosely to shape the groups;
    // they take the speaker nearest to them afterwards.
    double shortestClusteredWindowSeconds = 1.5;

    // Clustering: the average cosine distance at which two groups of windows count as different speakers,
    // and the share of the windows below which a group is taken for a stray part of a larger one.
    double clusterCutDistance = 0.0825; // calibrated: scripts/diarization-calibration/results.txt
    double smallClusterFraction = 0.10;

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
