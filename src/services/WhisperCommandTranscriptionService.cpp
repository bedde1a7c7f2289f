/*
 * Turns a recording's media into a transcript document by running an outside command on each file
 * to be transcribed. Control goes from transcribe through transcribeBody to the track path or the
 * single-source path, and both take the same steps: obtain audio the tool can read, run the tool,
 * parse the JSON it wrote. An error ends the run and travels back as a Result, except a failed
 * diarization, which merely costs the speaker split. The stop token goes along into the child
 * processes, and temporary files are removed by scope guards or by removeTemporaryAudio.
 * whisperToolEnvironment needs just the configuration, so it can be called without a service.
 */
#include "services/WhisperCommandTranscriptionService.h"

#include "models/SpeakerTranscriptFormatter.h"
#include "models/TranscriptionError.h"
#include "platform/FileContents.h"
#include "platform/OpenedFile.h"
#include "platform/PathForTextReaders.h"
#include "platform/TemporaryFolder.h"
#include "services/CancellableProcess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUuid>

#include <algorithm>

namespace {

// How much of a direct source's start is looked at.
constexpr qint64 headerByteCount = 131072;

// A fresh name in our private temporary folder, with the extension when one is given.
Result<QString> temporaryPath(const QString &extension)
{
    // Only a name is handed out and no file is created, so whoever asks for one must also see to
    // the removal of what gets written there.
    const Result<QString> folder = privateTemporaryFolder();
    if (!folder)
        return std::unexpected(folder.error());
    QString name = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    if (!extension.isEmpty())
        name += QLatin1Char('.') + extension;
    return QDir(*folder).filePath(name);
}

QString withoutTrailingSlash(QString path)
{
    // The size check keeps "/" from becoming an empty path, while "/opt/lib//" loses both slashes
    // and becomes "/opt/lib".
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

// Removes a file when it goes out of scope, whatever happened before.
class FileRemoval {
public:
    // An empty path makes the guard inert, which transcribeSingleSource uses when the prepared
    // audio is the source itself.
    explicit FileRemoval(QString path)
        : m_path(std::move(path))
    {
    }
    ~FileRemoval()
    {
        if (!m_path.isEmpty())
            QFile::remove(m_path);
    }
    // Clearing the path disarms the destructor and leaves the file to the caller, so call it only
    // once the file is complete.
    void keep() { m_path.clear(); }
    // A copy would hold the same path, and the first of the two to go out of scope would delete
    // the file under the other.
    FileRemoval(const FileRemoval &) = delete;
    FileRemoval &operator=(const FileRemoval &) = delete;

private:
    QString m_path;
};

// A WAVE file starts with a RIFF chunk (RF64 past 4 GiB) of form "WAVE".
bool hasWaveHeader(const QByteArray &header)
{
    // Bytes 4 to 7 hold the chunk size and are skipped. A header shorter than 12 bytes gives a
    // shorter mid() and fails the comparison, so no length check is needed.
    return (header.startsWith("RIFF") || header.startsWith("RF64")) && header.mid(8, 4) == "WAVE";
}

// An MP3 file starts with an ID3v2 tag or with the sync bits of an MPEG audio frame.
bool hasMp3Header(const QByteArray &header)
{
    if (header.startsWith("ID3"))
        return true;
    // The sync is eleven set bits: the whole first byte and the top three of the second. 0xff 0xfb
    // passes, as 0xfb & 0xe0 is 0xe0; 0xff 0xd8 fails, as that leaves 0xc0. The casts matter where
    // char is signed, since 0xff would then compare as -1.
    return header.size() >= 2 && static_cast<quint8>(header[0]) == 0xff && (static_cast<quint8>(header[1]) & 0xe0) == 0xe0;
}

// An empty callback is accepted, so the steps below can report without a check of their own.
void report(const TranscriptionService::ProgressCallback &progress, const QString &message)
{
    if (progress)
        progress({message});
}

} // namespace

Result<TranscriptDocument> WhisperCommandTranscriptionService::transcribe(const MeetingRecording &recording,
                                                                         const ProgressCallback &progress,
                                                                         std::stop_token stopToken) const
{
    // Comes before the candidates are even asked for, so an unsupported pair of model and language
    // costs no conversion and no tool run.
    if (!supports(model, language))
        return std::unexpected(Error::from(TranscriptionError::incompatibleModel));
    const QList<RecordingAsset> candidates = recording.transcriptionCandidates();
    if (candidates.isEmpty())
        return std::unexpected(Error::from(TranscriptionError::noAudioSource));

    const Result<TranscriptionBodyResult> result = transcribeBody(candidates, progress, stopToken);
    if (!result)
        return std::unexpected(result.error());

    // Takes the longest known duration, not the sum: 1800, unknown and 1750 seconds give 1800.
    // When no candidate has one, the document's duration stays empty rather than zero.
    std::optional<double> duration;
    for (const RecordingAsset &candidate : candidates) {
        if (candidate.durationSeconds && (!duration || *candidate.durationSeconds > *duration))
            duration = candidate.durationSeconds;
    }
    TranscriptDocument document =
        TranscriptDocument::fresh(recording, result->body, QDateTime::currentDateTimeUtc());
    document.audioDurationSeconds = duration;
    document.transcriptionMetadata = TranscriptMetadata{
        .requestedLanguage = language,
        .detectedLanguage = result->detectedLanguage,
        .transcriptionTask = result->task,
        .model = model,
    };
    document.origin = TranscriptDocument::Origin::user;
    // Every candidate can be played back in review, also those the single-source path did not transcribe.
    document.reviewMediaSources =
        ReviewMediaSource::sources(recording, ReviewMediaSource::Provenance::recordedAtTranscription);
    return document;
}

Result<WhisperCommandTranscriptionService::TranscriptionBodyResult> WhisperCommandTranscriptionService::transcribeBody(
    const QList<RecordingAsset> &candidates, const ProgressCallback &progress, std::stop_token stopToken) const
{
    // One participant track is enough to choose the per-track path, which then goes through the
    // whole candidate list.
    const bool hasParticipantTracks = std::ranges::any_of(
        candidates, [](const RecordingAsset &asset) { return asset.kind == RecordingAssetKind::participantAudio; });
    if (hasParticipantTracks)
        return transcribeParticipantTracks(candidates, progress, stopToken);
    // first() needs a list that is not empty, which transcribe has checked before calling.
    return transcribeSingleSource(candidates.first(), progress, stopToken);
}

Result<WhisperCommandTranscriptionService::TranscriptionBodyResult>
WhisperCommandTranscriptionService::transcribeParticipantTracks(const QList<RecordingAsset> &candidates,
                                                                const ProgressCallback &progress,
                                                                std::stop_token stopToken) const
{
    // The three lists grow together, one entry for each finished track, and a failure returns
    // before the formatter sees any of them.
    QList<ParticipantTranscriptTrack> tracks;
    QList<std::optional<QString>> languages;
    QStringList tasks;
    const qsizetype count = candidates.size();
    for (qsizetype index = 0; index < count; ++index) {
        // Keeps a new conversion or tool run from starting after a stop; within a track, the token
        // is handed to the child processes instead.
        if (stopToken.stop_requested())
            return std::unexpected(Error::cancelled());
        const RecordingAsset &track = candidates[index];
        // Counted from 1 for the message and the fallback name alike: an unnamed second track is
        // "Speaker 2" even when the first track has a real name.
        const qsizetype position = index + 1;
        report(progress, QStringLiteral("Transcribing participant %1 of %2").arg(position).arg(count));
        // Names are taken as they are: two tracks of the same name are one speaker.
        const QString speaker = track.participantSpeakerName().value_or(QStringLiteral("Speaker %1").arg(position));

        const Result<QString> prepared = convertToWhisperInputIfNeeded(track.path, stopToken);
        if (!prepared)
            return std::unexpected(prepared.error());
        const Result<WhisperParsedTranscript> parsed = transcribePreparedAudio(*prepared, progress, stopToken);
        // Removed before the result is looked at; behind the error return, a failed transcription
        // would leave its converted audio in the temporary folder.
        removeTemporaryAudio(*prepared, track.path);
        if (!parsed)
            return std::unexpected(parsed.error());

        tracks.append({speaker, parsed->segments});
        languages.append(parsed->detectedLanguage);
        tasks.append(parsed->task);
    }

    // A language is kept only when the tracks that reported one agree: "en", none, "en" gives
    // "en", while "en", "de", "en" gives none. The flag is needed because each report overwrites
    // the one before, so the last example would otherwise end as "en".
    std::optional<QString> detectedLanguage;
    bool languagesDiffer = false;
    for (const std::optional<QString> &reported : std::as_const(languages)) {
        if (!reported)
            continue;
        if (detectedLanguage && *detectedLanguage != *reported)
            languagesDiffer = true;
        detectedLanguage = reported;
    }
    if (languagesDiffer)
        detectedLanguage.reset();
    // first() relies on at least one track having been transcribed, since all_of is true for an
    // empty list as well. Tracks with differing tasks are recorded as "transcribe".
    const bool sameTask = std::ranges::all_of(tasks, [&](const QString &task) { return task == tasks.first(); });
    return TranscriptionBodyResult{
        .body = ParticipantTrackTranscriptFormatter::format(tracks),
        .detectedLanguage = detectedLanguage,
        .task = sameTask ? tasks.first() : QStringLiteral("transcribe"),
    };
}

Result<WhisperCommandTranscriptionService::TranscriptionBodyResult>
WhisperCommandTranscriptionService::transcribeSingleSource(const RecordingAsset &source,
                                                           const ProgressCallback &progress,
                                                           std::stop_token stopToken) const
{
    report(progress, source.kind == RecordingAssetKind::video ? QStringLiteral("Extracting audio from video")
                                                              : QStringLiteral("Preparing audio"));
    const Result<QString> prepared = convertToWhisperInputIfNeeded(source.path, stopToken);
    if (!prepared)
        return std::unexpected(prepared.error());
    // The converted file serves the tool and the diarization; it goes on every way out.
    const FileRemoval converted(*prepared != source.path ? *prepared : QString());

    const Result<WhisperParsedTranscript> parsed = transcribePreparedAudio(*prepared, progress, stopToken);
    if (!parsed)
        return std::unexpected(parsed.error());

    report(progress, QStringLiteral("Preparing speaker identification"));
    // Starts out as a failure, so that a missing service takes the same way as one that failed and
    // the transcript is formatted with an empty speaker list.
    Result<std::vector<DiarizedSpeakerSegment>> diarized =
        std::unexpected(Error::failure(QStringLiteral("No speaker identification is set up.")));
    // Works on the same file as the tool, so the speaker segments and the transcript segments
    // refer to the same audio.
    if (diarizationService)
        diarized = diarizationService->diarize(*prepared, std::nullopt, stopToken);
    QList<DiarizedSpeakerSegment> speakers;
    if (diarized) {
        speakers = QList<DiarizedSpeakerSegment>(diarized->begin(), diarized->end());
    } else if (diarized.error().isCancellation()) {
        return std::unexpected(diarized.error());
    } else {
        // One speaker is a usable transcript; why the speakers could not be told apart is not the user's concern.
        report(progress, QStringLiteral("Speaker identification unavailable"));
    }
    return TranscriptionBodyResult{
        .body = SpeakerTranscriptFormatter::format(parsed->segments, speakers),
        .detectedLanguage = parsed->detectedLanguage,
        .task = parsed->task,
    };
}

// The extension decides, whatever its case: "talk.MP3" is checked and handed on, "talk.m4a" is
// converted. The conversion takes the first audio stream only (0:a:0), so further streams of a
// video are left out, and a file without audio makes ffmpeg fail.
Result<QString> WhisperCommandTranscriptionService::convertToWhisperInputIfNeeded(const QString &sourcePath,
                                                                                  std::stop_token stopToken) const
{
    const QFileInfo source(sourcePath);
    const QString extension = source.suffix().toLower();
    if (extension == QLatin1String("flac") || extension == QLatin1String("mp3") ||
        extension == QLatin1String("ogg") || extension == QLatin1String("wav")) {
        if (VoidResult valid = validateDirectRuntimeInput(sourcePath); !valid)
            return std::unexpected(valid.error());
        // Must be the very string that came in, because callers compare it with the source path to
        // learn whether there is a converted file to delete.
        return sourcePath;
    }

    const Result<QString> output = temporaryPath(QStringLiteral("wav"));
    if (!output)
        return output;
    // Whatever ffmpeg managed to write before a failure or a cancellation is private audio too.
    FileRemoval partialOutput(*output);

    const Result<PathForTextReaders> input = PathForTextReaders::of(source.absoluteFilePath());
    if (!input)
        return std::unexpected(input.error());
    // When the search finds nothing, the bare name is used, which leaves it to the process runner
    // to report that the program cannot be started.
    QString converter = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    if (converter.isEmpty())
        converter = QStringLiteral("ffmpeg");
    // "file:" and absolute paths keep a name that starts with "-" or holds ":" from being read as an option
    // or a protocol; no standard input, so ffmpeg never waits for a keypress. Only errors are printed, so
    // that the last lines of a failed conversion say why it failed.
    const QStringList converterArguments{
        QStringLiteral("-nostdin"),   QStringLiteral("-y"),
        QStringLiteral("-loglevel"),  QStringLiteral("error"),
        QStringLiteral("-i"),         QStringLiteral("file:") + input->path(),
        QStringLiteral("-vn"),        QStringLiteral("-map"),
        QStringLiteral("0:a:0"),      QStringLiteral("-c:a"),
        QStringLiteral("pcm_s16le"),  QStringLiteral("-ar"),
        QStringLiteral("16000"),      QStringLiteral("-f"),
        QStringLiteral("wav"),        QStringLiteral("file:") + *output,
    };
    CancellableProcess process;
    // The runner reports a cancellation before it looks at the status: a terminated converter exits 255.
    const Result<qint32> status = process.run(converter, converterArguments, std::nullopt, stopToken);
    // An error here means there is no exit status to judge. A status other than zero is ffmpeg's
    // own verdict and is reported with its last error lines.
    if (!status)
        return std::unexpected(status.error());
    if (*status != 0)
        return std::unexpected(audioConversionFailedError(*status, process.lastErrorLines()));
    // Only a zero status gets this far. From here on the file belongs to the caller, who has to
    // remove it.
    partialOutput.keep();
    return *output;
}

VoidResult WhisperCommandTranscriptionService::validateDirectRuntimeInput(const QString &sourcePath)
{
    const QFileInfo source(sourcePath);
    const QString name = source.fileName();
    // A file that cannot be opened or read gives the same malformed-media error as one with the
    // wrong start.
    const Result<OpenedFile> file = OpenedFile::open(sourcePath);
    if (!file)
        return std::unexpected(malformedMediaError(name));
    // Cut to the file's size, so a file of 4096 bytes is not refused for being shorter than the
    // limit. The buffer starts uninitialized and may be looked at only after the read has
    // succeeded.
    QByteArray header(std::min(file->size(), headerByteCount), Qt::Uninitialized);
    if (!file->read(0, header.data(), header.size()))
        return std::unexpected(malformedMediaError(name));

    // An empty or foreign file would otherwise reach the tool, which says no more than that it failed.
    const QString extension = source.suffix().toLower();
    if (extension == QLatin1String("flac") && !header.startsWith("fLaC"))
        return std::unexpected(malformedMediaError(name));
    if (extension == QLatin1String("wav") && !hasWaveHeader(header))
        return std::unexpected(malformedMediaError(name));
    if (extension == QLatin1String("mp3") && !hasMp3Header(header))
        return std::unexpected(malformedMediaError(name));
    // "OggS" names just the container, so the codec's name is searched for in the whole header.
    // Opus comes first: a file with both words in that stretch is refused as Opus.
    if (extension == QLatin1String("ogg")) {
        if (!header.startsWith("OggS"))
            return std::unexpected(malformedMediaError(name));
        if (header.contains("OpusHead"))
            return std::unexpected(unsupportedCodecError(QStringLiteral("Ogg Opus"), name));
        if (!header.contains("vorbis"))
            return std::unexpected(unsupportedCodecError(QStringLiteral("unknown Ogg codec"), name));
    }
    return {};
}

Result<WhisperParsedTranscript> WhisperCommandTranscriptionService::transcribePreparedAudio(
    const QString &audioPath, const ProgressCallback &progress, std::stop_token stopToken) const
{
    const Result<QString> outputBase = temporaryPath(QString());
    if (!outputBase)
        return std::unexpected(outputBase.error());
    report(progress, QStringLiteral("Transcribing locally"));

    // The tool is given the base path and adds the extension itself, so the name read back must be
    // built the same way. The guard is set before the run, so it also covers output left by a run
    // that fails.
    const QString outputPath = *outputBase + QStringLiteral(".json");
    const FileRemoval output(outputPath);
    const Result<PathForTextReaders> audio = PathForTextReaders::of(audioPath);
    if (!audio)
        return std::unexpected(audio.error());
    // The archive's models folder may be below a home whose name is not UTF-8.
    const Result<PathForTextReaders> model = PathForTextReaders::of(configuration.modelPath);
    if (!model)
        return std::unexpected(model.error());
    CancellableProcess process;
    const Result<qint32> status = process.run(
        configuration.executablePath, arguments(model->path(), audio->path(), *outputBase, WhisperOutputFormat::json),
        environment(), stopToken);
    if (!status)
        return std::unexpected(status.error());
    if (*status != 0)
        return std::unexpected(commandFailedError(*status, process.lastErrorLines()));

    // The tool exits 0 for some failures (unreadable audio, an unknown language) and then writes nothing.
    const Result<QByteArray> contents = readFileContents(outputPath);
    if (!contents)
        return std::unexpected(contents.error());
    // The contents are in memory by now, so the guard can delete the output file on return.
    return WhisperJSONTranscriptParser::parse(*contents);
}

QStringList WhisperCommandTranscriptionService::arguments(const QString &modelPath, const QString &audioPath,
                                                          const QString &outputBasePath,
                                                          WhisperOutputFormat outputFormat) const
{
    // Flags and their values are neighbours in this list and must stay so. Absolute model and
    // audio paths start with "/", so neither can be taken for an option. "-ng" keeps the tool off
    // the GPU.
    return {
        QStringLiteral("-m"),
        QFileInfo(modelPath).absoluteFilePath(),
        QStringLiteral("-f"),
        QFileInfo(audioPath).absoluteFilePath(),
        QStringLiteral("-l"),
        whisperCode(language),
        QStringLiteral("-ng"),
        outputFormat == WhisperOutputFormat::json ? QStringLiteral("-oj") : QStringLiteral("-otxt"),
        QStringLiteral("-of"),
        outputBasePath,
    };
}

QProcessEnvironment whisperToolEnvironment(const WhisperCommandConfiguration &configuration)
{
    // This is a copy, so the changes below reach the child process and not our own environment.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (!configuration.libraryDirectoryPath.isEmpty()) {
        const QString libraryVariable = QStringLiteral("LD_LIBRARY_PATH");
        // "/opt/w/lib/" with an inherited "/usr/local/lib" becomes "/opt/w/lib:/usr/local/lib";
        // with nothing inherited it is "/opt/w/lib", without a colon.
        QString value = withoutTrailingSlash(configuration.libraryDirectoryPath);
        // The inherited search path keeps its place behind ours. An empty one is not carried over: on Linux
        // an empty entry means the current folder, and no library may be picked up from wherever we run.
        const QString inherited = environment.value(libraryVariable);
        if (!inherited.isEmpty())
            value += QLatin1Char(':') + inherited;
        environment.insert(libraryVariable, value);
    }
    // Removed even when no backend folder is configured, so an inherited value never reaches the
    // tool. An inherited GGML_BACKEND_DIR, by contrast, stays unless the configuration replaces
    // it.
    environment.remove(QStringLiteral("GGML_BACKEND_PATH"));
    if (!configuration.backendDirectoryPath.isEmpty())
        environment.insert(QStringLiteral("GGML_BACKEND_DIR"),
                           withoutTrailingSlash(configuration.backendDirectoryPath));
    return environment;
}

void WhisperCommandTranscriptionService::removeTemporaryAudio(const QString &preparedPath, const QString &originalPath)
{
    // Equal paths mean the tool read the recording itself, and removing that would destroy the
    // user's file. The strings are compared as they are, so pass the source path exactly as it
    // went into the conversion.
    if (preparedPath != originalPath)
        QFile::remove(preparedPath);
}
