/*
 * Runs a whisper tool once to learn its version and words the outcome for the user. `inspect`
 * blocks until the process has answered or been given up, and fills a plain value; `text` then
 * only formats that value, without running anything.
 */
#include "services/WhisperToolDescription.h"

#include "models/TextLines.h"
#include "services/WhisperCommandTranscriptionService.h"

#include <QProcess>

namespace {

// An older tool without "--version" answers with its usage and an error at once; one that hangs is not
// waited for longer than this.
constexpr int versionAnswerTimeoutMs = 5000;

// The first non-empty line the tool printed for "--version", when it ran and succeeded.
QString askVersion(const WhisperCommandConfiguration &tool)
{
    QProcess process;
    process.setProgram(tool.executablePath);
    process.setArguments({QStringLiteral("--version")});
    process.setProcessEnvironment(whisperToolEnvironment(tool));
    // A tool that reads its standard input gets the end of file at once instead of waiting for
    // text.
    process.setStandardInputFile(QProcess::nullDevice());
    process.start();
    // This is also false when the program could not be started; then there is nothing to kill.
    // Otherwise the second wait lets the killed process end before `process` is destroyed.
    if (!process.waitForFinished(versionAnswerTimeoutMs)) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    // The exit code means something only after a normal exit, so a crash is ruled out first.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return {};
    for (const QString &line : splitLines(QString::fromUtf8(process.readAllStandardOutput()))) {
        if (const std::optional<QString> text = trimmedNonempty(line))
            return *text;
    }
    return {};
}

} // namespace

WhisperToolDescription WhisperToolDescription::inspect(const std::optional<WhisperCommandConfiguration> &tool,
                                                      const QStringList &searchedPaths, const QString &setUpGuidance)
{
    WhisperToolDescription description;
    description.searchedPaths = searchedPaths;
    description.setUpGuidance = setUpGuidance;
    // Without a tool, `executablePath` stays empty, which is how `text` recognises that case.
    if (tool) {
        description.executablePath = tool->executablePath;
        description.version = askVersion(*tool);
    }
    return description;
}

QString WhisperToolDescription::text() const
{
    if (!executablePath)
        return QStringLiteral("Transcription tool not found. whisper-cli was looked for at: %1. ")
                   .arg(searchedPaths.join(QStringLiteral(", ")))
            + setUpGuidance;
    const QString version = this->version.isEmpty() ? QStringLiteral("its version unknown") : this->version;
    return QStringLiteral("Transcription tool: %1 (%2).").arg(*executablePath, version);
}
