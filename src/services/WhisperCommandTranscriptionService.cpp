#include "WhisperCommandTranscriptionService.h"

#include "CancellableProcess.h"
#include "FileContents.h"
#include "TemporaryFolder.h"
#include "TranscriptionError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUuid>

namespace {

// How much of a direct source's start is looked at.
constexpr qint64 headerByteCount = 131072;

// A fresh name in our private temporary folder, with the extension when one is given.
Result<QString> temporaryPath(const QString &extension)
{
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
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

// Removes a file when it goes out of scope, whatever happened before.
class FileRemoval {
public:
    explicit FileRemoval(QString path)
        : m_path(std::move(path))
    {
    }
    ~FileRemoval()
    {
        if (!m_path.isEmpty())
            QFile::remove(m_path);
    }
    void keep() { m_path.clear(); }
    FileRemoval(const FileRemoval &) = delete;
    FileRemoval &operator=(const FileRemoval &) = delete;

private:
    QString m_path;
};

} // namespace

Result<QString> WhisperCommandTranscriptionService::convertToWhisperInputIfNeeded(const QString &sourcePath,
                                                                                  std::stop_token stopToken) const
{
    const QFileInfo source(sourcePath);
    const QString extension = source.suffix().toLower();
    if (extension == QLatin1String("flac") || extension == QLatin1String("mp3") ||
        extension == QLatin1String("ogg") || extension == QLatin1String("wav")) {
        if (VoidResult valid = validateDirectRuntimeInput(sourcePath); !valid)
            return std::unexpected(valid.error());
        return sourcePath;
    }

    const Result<QString> output = temporaryPath(QStringLiteral("wav"));
    if (!output)
        return output;
    // Whatever ffmpeg managed to write before a failure or a cancellation is private audio too.
    FileRemoval partialOutput(*output);

    QString converter = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    if (converter.isEmpty())
        converter = QStringLiteral("ffmpeg");
    // "file:" and absolute paths keep a name that starts with "-" or holds ":" from being read as an option
    // or a protocol; no standard input, so ffmpeg never waits for a keypress.
    const QStringList converterArguments{
        QStringLiteral("-nostdin"),   QStringLiteral("-y"),
        QStringLiteral("-i"),         QStringLiteral("file:") + source.absoluteFilePath(),
        QStringLiteral("-vn"),        QStringLiteral("-map"),
        QStringLiteral("0:a:0"),      QStringLiteral("-c:a"),
        QStringLiteral("pcm_s16le"),  QStringLiteral("-ar"),
        QStringLiteral("16000"),      QStringLiteral("-f"),
        QStringLiteral("wav"),        QStringLiteral("file:") + *output,
    };
    CancellableProcess process;
    // The runner reports a cancellation before it looks at the status: a terminated converter exits 255.
    const Result<qint32> status = process.run(converter, converterArguments, std::nullopt, stopToken);
    if (!status)
        return std::unexpected(status.error());
    if (*status != 0)
        return std::unexpected(audioConversionFailedError(*status));
    partialOutput.keep();
    return *output;
}

VoidResult WhisperCommandTranscriptionService::validateDirectRuntimeInput(const QString &sourcePath)
{
    const QFileInfo source(sourcePath);
    const QString name = source.fileName();
    QFile file(sourcePath);
    if (!file.open(QIODevice::ReadOnly))
        return std::unexpected(malformedMediaError(name));
    const QByteArray header = file.read(headerByteCount);
    if (file.error() != QFileDevice::NoError)
        return std::unexpected(malformedMediaError(name));
    file.close();

    const QString extension = source.suffix().toLower();
    if (extension == QLatin1String("flac") && !header.startsWith("fLaC"))
        return std::unexpected(malformedMediaError(name));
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
    const QString &audioPath, const std::function<void(const TranscriptionProgress &)> &progress,
    std::stop_token stopToken) const
{
    const Result<QString> outputBase = temporaryPath(QString());
    if (!outputBase)
        return std::unexpected(outputBase.error());
    if (progress)
        progress({QStringLiteral("Transcribing locally")});

    const QString outputPath = *outputBase + QStringLiteral(".json");
    const FileRemoval output(outputPath);
    CancellableProcess process;
    const Result<qint32> status =
        process.run(configuration.executablePath, arguments(audioPath, *outputBase, WhisperOutputFormat::json),
                    environment(), stopToken);
    if (!status)
        return std::unexpected(status.error());
    if (*status != 0)
        return std::unexpected(commandFailedError(*status));

    // The tool exits 0 for some failures (unreadable audio, an unknown language) and then writes nothing.
    const Result<QByteArray> contents = readFileContents(outputPath);
    if (!contents)
        return std::unexpected(contents.error());
    return WhisperJSONTranscriptParser::parse(*contents);
}

QStringList WhisperCommandTranscriptionService::arguments(const QString &audioPath, const QString &outputBasePath,
                                                          WhisperOutputFormat outputFormat) const
{
    return {
        QStringLiteral("-m"),
        QFileInfo(configuration.modelPath).absoluteFilePath(),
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

QProcessEnvironment WhisperCommandTranscriptionService::environment() const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (!configuration.libraryDirectoryPath.isEmpty()) {
        const QString libraryVariable = QStringLiteral("LD_LIBRARY_PATH");
        QString value = withoutTrailingSlash(configuration.libraryDirectoryPath);
        // The inherited search path keeps its place behind ours. An empty one is not carried over: on Linux
        // an empty entry means the current folder, and no library may be picked up from wherever we run.
        const QString inherited = environment.value(libraryVariable);
        if (!inherited.isEmpty())
            value += QLatin1Char(':') + inherited;
        environment.insert(libraryVariable, value);
    }
    environment.remove(QStringLiteral("GGML_BACKEND_PATH"));
    if (!configuration.backendDirectoryPath.isEmpty())
        environment.insert(QStringLiteral("GGML_BACKEND_DIR"),
                           withoutTrailingSlash(configuration.backendDirectoryPath));
    return environment;
}

void WhisperCommandTranscriptionService::removeTemporaryAudio(const QString &preparedPath, const QString &originalPath)
{
    if (preparedPath != originalPath)
        QFile::remove(preparedPath);
}
