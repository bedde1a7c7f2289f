/*
 * Drives whole transcriptions through a child process and checks which of three ends each one
 * reaches: a document, an error or a cancellation. A test lets the fixture lay out and parse a
 * meeting folder, then hands the recording to a service that SetUp has pointed at the tool and a
 * freshly written model. Progress texts gathered on the way show how far a run came. The
 * cancellation test runs the service on a second thread and watches /proc for the child, and
 * TearDown holds each test to leaving the private folder empty.
 */
#include "services/WhisperCommandTranscriptionService.h"

#include "MediaFixtures.h"
#include "RealWhisperTool.h"
#include "StandInWorkspace.h"
#include "WhisperStandIn.h"
#include "models/TranscriptionError.h"
#include "services/LocalDiarizationService.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>
#include <thread>
#include <unistd.h>

// The transcription service with the whisper-cli this build made, on espeak-ng speech, with weightless models
// of the tool's own format: what our side of the command line, the output file and the process handling does
// with the real tool rather than with the stand-in.

namespace {

// The real tool's processes that are children of this test process, by their executable.
QList<qint64> runningRealTools()
{
    // The exe entries in /proc are links that resolve to the real file, so the tool's own path has
    // to be resolved the same way before the two can be compared. SetUp has asserted that the tool
    // exists, so this is not the empty string a missing file gives.
    const QString tool = QFileInfo(realWhisperToolPath()).canonicalFilePath();
    QList<qint64> found;
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool isProcess = false;
        const qint64 pid = entry.toLongLong(&isProcess);
        if (!isProcess || QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).canonicalFilePath() != tool)
            continue;
        // "pid (name) state ppid ...": other tests may run the tool at the same time.
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        // A process can end between the listing and this open; it is then skipped like any other
        // that does not match.
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // From "4321 (tool) S 1200 ..." the part after the first ')' splits into "S", "1200" and
        // so on, so index 1 is the parent's id. value() gives an empty entry when the text is
        // shorter, which converts to 0 and matches no test process.
        const QList<QByteArray> fields = stat.readAll().split(')').value(1).trimmed().split(' ');
        if (fields.value(1).toLongLong() == ::getpid() && !processHasEnded(pid))
            found.append(pid);
    }
    return found;
}

// Base classes are constructed before members, so the workspace's folder is ready when
// englishModel is initialised from it. The model file itself does not exist until SetUp writes it.
class RealWhisperToolTest : public ::testing::Test, protected StandInWorkspace {
protected:
    void SetUp() override
    {
        // A fatal failure here keeps the test body from running, so a tool that was not built
        // shows up as its path rather than as a failed transcription.
        ASSERT_TRUE(QFileInfo(realWhisperToolPath()).isExecutable()) << realWhisperToolPath().toStdString();
        writeWeightlessWhisperModel(englishModel, WhisperModel::fastEnglish);
        service.configuration = realWhisperConfiguration(englishModel, WhisperModel::fastEnglish);
        service.diarizationService =
            std::make_shared<LocalDiarizationService>(folder.filePath(QStringLiteral("DiarizationModels")));
    }

    // Runs after failed and cancelled transcriptions as well as finished ones, so cleaning up is
    // checked on each way out of the service.
    void TearDown() override
    {
        EXPECT_EQ(privateFolderEntries(), QStringList()) << "converted audio or tool output was left behind";
    }

    // The audio has to be on disk before the folder is parsed, so make is called first, with the
    // full path of the file it must create.
    MeetingRecording meetingWith(const QString &audioName, const std::function<void(const QString &)> &make)
    {
        const QString meeting = folder.filePath(QStringLiteral("Weekly Sync"));
        make(meeting + QStringLiteral("/audio record/") + audioName);
        return parsedRecording(meeting);
    }

    // A default-constructed stop token has no stop state, so a run without a token can never be
    // cancelled.
    Result<TranscriptDocument> transcribe(const MeetingRecording &recording, std::stop_token token = {})
    {
        return transcribeWith(service, recording, token);
    }

    QString englishModel = folder.filePath(QStringLiteral("Models/ggml-base.en.bin"));
    WhisperCommandTranscriptionService service;
};

} // namespace

TEST_F(RealWhisperToolTest, SpeechRunsThroughTheToolAndItsOutputIsRead)
{
    const QString multilingualModel = folder.filePath(QStringLiteral("Models/ggml-small.bin"));
    writeWeightlessWhisperModel(multilingualModel, WhisperModel::multilingualQuality);
    struct Case {
        const char *name;
        QString modelPath;
        WhisperModel model;
        TranscriptionLanguage language;
    };
    const Case cases[] = {
        {"English model", englishModel, WhisperModel::fastEnglish, TranscriptionLanguage::english},
        {"multilingual model, language detected", multilingualModel, WhisperModel::multilingualQuality,
         TranscriptionLanguage::autoDetect},
    };
    const MeetingRecording recording =
        meetingWith(QStringLiteral("Weekly Sync.m4a"), [](const QString &path) { makeSpeechFile(path); });
    for (const Case &testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // The model is named twice, inside the configuration and on the service itself; both are
        // changed together so that the metadata checked below matches the file in use.
        service.configuration = realWhisperConfiguration(testCase.modelPath, testCase.model);
        service.model = testCase.model;
        service.language = testCase.language;

        const Result<TranscriptDocument> document = transcribe(recording);
        ASSERT_TRUE(document) << document.error().message.toStdString();
        // A model without weights hears no words: the transcript is there, with an empty body.
        EXPECT_EQ(document->body, QString());
        ASSERT_TRUE(document->transcriptionMetadata);
        EXPECT_EQ(document->transcriptionMetadata->model, testCase.model);
        EXPECT_EQ(document->transcriptionMetadata->requestedLanguage, testCase.language);
        EXPECT_EQ(document->transcriptionMetadata->transcriptionTask, QStringLiteral("transcribe"));
        ASSERT_GE(progressTexts.size(), 3) << progressTexts.join(QLatin1Char('|')).toStdString();
        // Only the first three texts are fixed. Later ones may be added without touching this
        // test.
        EXPECT_EQ(progressTexts.mid(0, 3), (QStringList{QStringLiteral("Preparing audio"),
                                                        QStringLiteral("Transcribing locally"),
                                                        QStringLiteral("Preparing speaker identification")}));
    }
}

TEST_F(RealWhisperToolTest, AMissingOrDamagedModelFailsWithTheToolsExitCode)
{
    const QString damaged = folder.filePath(QStringLiteral("Models/damaged.bin"));
    writeTextFile(damaged, "<html>Sign in to continue</html>");
    const MeetingRecording recording = meetingWith(QStringLiteral("Weekly Sync.wav"), [this](const QString &path) {
        makeToolReadyWave(path);
    });
    for (const QString &model : {folder.filePath(QStringLiteral("Models/missing.bin")), damaged}) {
        SCOPED_TRACE(model.toStdString());
        // Only the path changes; the rest of the configuration stays as SetUp made it, so both
        // runs differ in nothing but the model file.
        service.configuration.modelPath = model;
        const Result<TranscriptDocument> document = transcribe(recording);
        ASSERT_FALSE(document);
        EXPECT_TRUE(document.error().is(TranscriptionError::commandFailed));
        // The message has to open with the exit status on a line of its own and carry the tool's
        // own words after it, hence a prefix check followed by a search.
        EXPECT_TRUE(document.error().message.startsWith(QStringLiteral("Local Whisper command failed with exit code 3.\n")))
            << document.error().message.toStdString();
        EXPECT_TRUE(document.error().message.contains(QStringLiteral("failed to initialize whisper context")))
            << document.error().message.toStdString();
    }
}

TEST_F(RealWhisperToolTest, AnUnreadableAudioFileFailsThoughTheToolExitsCleanly)
{
    // A WAVE header over bytes that are no audio: the file passes our look at its start, and the tool gives up
    // on it with exit status 0 and no output file.
    const MeetingRecording recording = meetingWith(QStringLiteral("Weekly Sync.wav"), [](const QString &path) {
        // The length 16 is spelled out because the literal contains zero bytes: taken as a plain C
        // string it would end after "RIFF$", five bytes in.
        writeTextFile(path, QByteArray("RIFF\x24\x00\x00\x00WAVEjunk", 16) + QByteArray(64, 'x'));
    });
    const Result<TranscriptDocument> document = transcribe(recording);
    ASSERT_FALSE(document);
    // With exit status 0 there is no failed command to report, so the error is of the file system
    // kind, and the third progress text never comes.
    EXPECT_EQ(document.error().kind, Error::Kind::FileSystem) << document.error().message.toStdString();
    EXPECT_EQ(progressTexts, (QStringList{QStringLiteral("Preparing audio"), QStringLiteral("Transcribing locally")}));
}

TEST_F(RealWhisperToolTest, StoppingARunEndsTheTool)
{
    // Ten minutes of sound keep even a weightless model busy for a while.
    const MeetingRecording recording = meetingWith(QStringLiteral("Weekly Sync.wav"), [](const QString &path) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        // 600 seconds at 16000 samples of two bytes make about 19.2 MB of audio. The folder is
        // made beforehand because sox does not create it.
        runTool(QStringLiteral("sox"), {QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("16000"),
                                        QStringLiteral("-c"), QStringLiteral("1"), QStringLiteral("-b"),
                                        QStringLiteral("16"), path, QStringLiteral("synth"), QStringLiteral("600"),
                                        QStringLiteral("pinknoise"), QStringLiteral("vol"), QStringLiteral("0.2")});
    });
    std::stop_source stop;
    // Written by the worker and read here only after join(), so it needs no lock.
    std::optional<Result<TranscriptDocument>> result;
    std::thread worker([&] { result = transcribe(recording, stop.get_token()); });
    QList<qint64> tools;
    // Polls for at least 30 seconds (600 times 50 ms) before giving up, and goes on as soon as the
    // child is seen, so that the stop arrives while the tool is running.
    for (int attempt = 0; attempt < 600 && tools.isEmpty(); ++attempt) {
        tools = runningRealTools();
        if (tools.isEmpty())
            QThread::msleep(50);
    }
    // Stop and join come before the assertions: an ASSERT that returned with the thread still
    // joinable would terminate the whole test program.
    stop.request_stop();
    worker.join();

    ASSERT_EQ(tools.size(), 1) << "the tool was seen running";
    ASSERT_TRUE(result && !*result);
    EXPECT_TRUE(result->error().isCancellation()) << result->error().message.toStdString();
    EXPECT_TRUE(processHasEnded(tools.first()));
    EXPECT_EQ(runningRealTools(), QList<qint64>());
}
