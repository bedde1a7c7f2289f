#include "services/LocalDiarizationService.h"

#include "platform/ApplicationSupport.h"
#include "platform/AudioDecoder.h"
#include "platform/FileContents.h"

#include <QDir>

LocalDiarizationService::LocalDiarizationService(QString modelFolder, EngineRun engineRun)
    : m_modelFolder(std::move(modelFolder))
    , m_engineRun(std::move(engineRun))
{
}

Result<std::vector<DiarizationEngineSegment>> LocalDiarizationService::runLocalEngine(const std::vector<float> &samples,
                                                                                       const QString &modelFolder,
                                                                                       std::stop_token stopToken)
{
    // A call cancelled before the engine starts leaves the model folder as it is.
    if (stopToken.stop_requested())
        return std::unexpected(Error::cancelled());
    Result<DiarizationEngine> engine = DiarizationEngine::create(modelFolder);
    if (!engine)
        return std::unexpected(engine.error());
    return engine->diarize(samples, stopToken);
}

Result<std::vector<DiarizedSpeakerSegment>> LocalDiarizationService::diarize(const QString &audioPath,
                                                                             std::optional<double> limitSeconds,
                                                                             std::stop_token stopToken) const
{
    Result<std::vector<float>> samples = AudioDecoder::decode(audioPath, limitSeconds, stopToken);
    if (!samples)
        return std::unexpected(samples.error());

    const QString modelFolder = m_modelFolder.isEmpty()
        ? QDir(applicationSupportFolder()).filePath(QLatin1String(modelFolderName))
        : m_modelFolder;
    if (VoidResult created = ensureFolder(modelFolder); !created)
        return std::unexpected(created.error());

    Result<std::vector<DiarizedSpeakerSegment>> first = diarizeFrames(*samples, modelFolder, stopToken);
    if (first || first.error().isCancellation())
        return first;

    // Whatever went wrong (most likely a damaged or outdated parameter file), an empty folder is written
    // afresh by the engine; the first failure is dropped, and there is no third attempt.
    QDir(modelFolder).removeRecursively();
    if (VoidResult created = ensureFolder(modelFolder); !created)
        return std::unexpected(created.error());
    return diarizeFrames(*samples, modelFolder, stopToken);
}

Result<std::vector<DiarizedSpeakerSegment>> LocalDiarizationService::diarizeFrames(const std::vector<float> &audioFrames,
                                                                                   const QString &modelDirectory,
                                                                                   std::stop_token stopToken) const
{
    const Result<std::vector<DiarizationEngineSegment>> engineSegments =
        m_engineRun ? m_engineRun(audioFrames, modelDirectory, stopToken)
                    : runLocalEngine(audioFrames, modelDirectory, stopToken);
    if (!engineSegments)
        return std::unexpected(engineSegments.error().isCancellation() ? Error::cancelled() : engineSegments.error());

    // Only a span with exactly one speaker can be given to a turn; overlapped or unattributed ones are left out.
    std::vector<DiarizedSpeakerSegment> segments;
    for (const DiarizationEngineSegment &segment : *engineSegments) {
        if (segment.speakerIds.size() != 1)
            continue;
        segments.push_back({segment.speakerIds.front() + 1, double(segment.startSeconds), double(segment.endSeconds)});
    }
    return segments;
}
