#pragma once

#include "diarization/DiarizationEngine.h"
#include "services/SpeakerDiarizationService.h"

#include <functional>

// Diarization on this computer: the file is decoded once into 16 kHz mono samples and handed to our own
// engine, which keeps its parameter files in the model folder ("DiarizationModels" in the Application
// Support folder). A failed engine step other than a cancellation empties that folder and runs once more
// with the same samples, which repairs a damaged or outdated folder. Keeps nothing between calls.
class LocalDiarizationService : public SpeakerDiarizationService {
public:
    static constexpr auto modelFolderName = "DiarizationModels";

    // Creates the engine from the model folder and diarizes the samples with it.
    using EngineRun = std::function<Result<std::vector<DiarizationEngineSegment>>(
        const std::vector<float> &samples, const QString &modelFolder, std::stop_token stopToken)>;

    LocalDiarizationService() = default;
    // `modelFolder` replaces the folder below Application Support (tests); `engineRun` the engine.
    explicit LocalDiarizationService(QString modelFolder, EngineRun engineRun = {});

    Result<std::vector<DiarizedSpeakerSegment>> diarize(const QString &audioPath, std::optional<double> limitSeconds,
                                                        std::stop_token stopToken) const override;

    // The engine run used unless another is given: our own engine, created anew for every call.
    static Result<std::vector<DiarizationEngineSegment>> runLocalEngine(const std::vector<float> &samples,
                                                                        const QString &modelFolder,
                                                                        std::stop_token stopToken);

private:
    Result<std::vector<DiarizedSpeakerSegment>> diarizeFrames(const std::vector<float> &audioFrames,
                                                              const QString &modelDirectory,
                                                              std::stop_token stopToken) const;

    QString m_modelFolder;
    EngineRun m_engineRun;
};
