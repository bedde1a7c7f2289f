#include "services/WhisperCommandTranscriptionService.h"

#include "MediaFixtures.h"
#include "StandInWorkspace.h"
#include "WhisperStandIn.h"
#include "models/TranscriptionError.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

// Outside the anonymous namespace: the service names it as its friend.
class WhisperCommandLineTest : public ::testing::Test, protected StandInWorkspace {
protected:
    // Each test gets a fresh fixture, so a test may change paths or the language in the
    // configuration without affecting the next one.
    void SetUp() override { service.configuration = standInConfiguration(); }

    void TearDown() override
    {
        // Runs even after a failed assertion has ended the test body, and so covers the paths of
        // failure and cancellation as well.
        EXPECT_EQ(privateFolderEntries(), QStringList()) << "temporary files were left behind";
    }

    Result<WhisperParsedTranscript> transcribe(const QString &audioPath, std::stop_token token = {})
    {
        // No progress callback here; the service has to cope with an empty one.
        return service.transcribePreparedAudio(audioPath, nullptr, token);
    }

    // The service keeps its steps to itself; the fixture, its friend, hands them to the tests.
    Result<WhisperParsedTranscript> transcribePreparedAudio(const QString &audioPath,
                                                            const TranscriptionService::ProgressCallback &progress,
                                                            std::stop_token token)
    {
        return service.transcribePreparedAudio(audioPath, progress, token);
    }
    Result<QString> convertToWhisperInputIfNeeded(const QString &sourcePath, std::stop_token token)
    {
        return service.convertToWhisperInputIfNeeded(sourcePath, token);
    }
    static VoidResult validateDirectRuntimeInput(const QString &sourcePath)
    {
        return WhisperCommandTranscriptionService::validateDirectRuntimeInput(sourcePath);
    }
    static void removeTemporaryAudio(const QString &preparedPath, const QString &originalPath)
    {
        WhisperCommandTranscriptionService::removeTemporaryAudio(preparedPath, originalPath);
    }
    QStringList arguments(const QString &audioPath, const QString &outputBasePath, WhisperOutputFormat format) const
    {
        // The model path comes from the configuration, not from the caller, so a test that
        // compares arguments expects the configured one.
        return service.arguments(service.configuration.modelPath, audioPath, outputBasePath, format);
    }
    QProcessEnvironment toolEnvironment() const { return service.environment(); }

    WhisperCommandTranscriptionService service;
};

namespace {

QByteArray repeated(char byte, int count)
{
    // Zero bytes cannot simply be written into the string literals of the cases below: the
    // conversion from a literal stops at the first one.
    return QByteArray(count, byte);
}

} // namespace

TEST_F(WhisperCommandLineTest, DirectSourcesAreCheckedByTheirHeader)
{
    struct Case {
        const char *name;
        QByteArray contents;
        // Without a value the source must be accepted and the message is not looked at.
        std::optional<TranscriptionError> failure;
        const char *message;
    };
    // The file name's extension decides which header is expected, whatever the contents are: a
    // RIFF header under .flac is malformed. The upper-case names show that the case of the
    // extension does not matter. In both.ogg the Opus mark comes before the word vorbis and must
    // win. In late.ogg the word starts at byte 131,076, just past the 131,072 that are searched,
    // so the codec counts as unknown.
    const Case cases[] = {
        {"a.flac", "fLaC" + repeated('\0', 40), std::nullopt, ""},
        {"short.flac", "fLa", TranscriptionError::malformedMedia,
         "short.flac is malformed or incomplete and could not be decoded."},
        {"b.flac", "RIFF....WAVE", TranscriptionError::malformedMedia,
         "b.flac is malformed or incomplete and could not be decoded."},
        {"c.ogg", "OggS" + repeated('\0', 24) + "\x01vorbis", std::nullopt, ""},
        {"both.ogg", "OggS" + repeated('\0', 24) + "OpusHead" + repeated('\0', 40) + "vorbis",
         TranscriptionError::unsupportedCodec,
         "both.ogg uses Ogg Opus, which this Quorvane build does not support. Ogg support is limited to Vorbis."},
        {"speex.ogg", "OggS" + repeated('\0', 24) + "Speex   ", TranscriptionError::unsupportedCodec,
         "speex.ogg uses unknown Ogg codec, which this Quorvane build does not support. Ogg support is limited to "
         "Vorbis."},
        // Only the first 128 KiB are looked at.
        {"late.ogg", "OggS" + repeated('\0', 131072) + "vorbis", TranscriptionError::unsupportedCodec,
         "late.ogg uses unknown Ogg codec, which this Quorvane build does not support. Ogg support is limited to "
         "Vorbis."},
        {"d.ogg", "ID3" + repeated('\0', 10) + "vorbis", TranscriptionError::malformedMedia,
         "d.ogg is malformed or incomplete and could not be decoded."},
        {"tagged.mp3", "ID3\x04" + repeated('\0', 40), std::nullopt, ""},
        {"frames.mp3", "\xff\xfb\x90\x64" + repeated('\0', 40), std::nullopt, ""},
        {"empty.mp3", "", TranscriptionError::malformedMedia,
         "empty.mp3 is malformed or incomplete and could not be decoded."},
        {"text.mp3", "anything at all", TranscriptionError::malformedMedia,
         "text.mp3 is malformed or incomplete and could not be decoded."},
        {"LOUD.WAV", "RIFF\x24\x01\x02\x03WAVEfmt ", std::nullopt, ""},
        {"large.wav", "RF64\xff\xff\xff\xffWAVEds64", std::nullopt, ""},
        {"empty.wav", "", TranscriptionError::malformedMedia,
         "empty.wav is malformed or incomplete and could not be decoded."},
        {"riff-only.wav", "RIFF", TranscriptionError::malformedMedia,
         "riff-only.wav is malformed or incomplete and could not be decoded."},
        {"avi.wav", "RIFF\x24\x01\x02\x03" "AVI LIST", TranscriptionError::malformedMedia,
         "avi.wav is malformed or incomplete and could not be decoded."},
        {"UPPER.FLAC", "nope", TranscriptionError::malformedMedia,
         "UPPER.FLAC is malformed or incomplete and could not be decoded."},
    };
    for (const Case &testCase : cases) {
        const QString path = folder.filePath(QString::fromLatin1(testCase.name));
        // Written to disk under the case's own name, since both the extension and the file's name
        // in the message are taken from the path.
        writeTextFile(path, testCase.contents);
        const Result<QString> prepared = convertToWhisperInputIfNeeded(path, {});
        if (!testCase.failure) {
            ASSERT_TRUE(prepared) << testCase.name << ": " << prepared.error().message.toStdString();
            EXPECT_EQ(*prepared, path) << "a direct source goes to the tool unchanged";
            continue;
        }
        ASSERT_FALSE(prepared) << testCase.name;
        // The kind of failure and its text are checked apart, because callers can branch on the
        // first while the user reads the second.
        EXPECT_TRUE(prepared.error().is(*testCase.failure)) << testCase.name;
        EXPECT_EQ(prepared.error().message, QString::fromLatin1(testCase.message));
    }

    // A source that cannot be read at all is malformed too.
    ASSERT_TRUE(QDir().mkpath(folder.filePath(QStringLiteral("folder.mp3"))));
    // Two ways of being unreadable: the first path does not exist, the second exists but is a
    // folder and yields no bytes.
    for (const char *name : {"gone.flac", "folder.mp3"}) {
        const VoidResult checked = validateDirectRuntimeInput(folder.filePath(QString::fromLatin1(name)));
        ASSERT_FALSE(checked) << name;
        EXPECT_EQ(checked.error().message,
                  QString::fromLatin1(name) + QStringLiteral(" is malformed or incomplete and could not be decoded."));
    }
    // The folder itself must be absent, which is stricter than the empty listing asked for after
    // each test.
    EXPECT_FALSE(QFile::exists(privateFolder)) << "no conversion may have run";
}

TEST_F(WhisperCommandLineTest, OtherSourcesAreConvertedToWaveTheToolAccepts)
{
    // The last name starts with a dash and holds a colon, characters that command-line tools may
    // give a meaning of their own.
    const QString sources[] = {
        folder.filePath(QStringLiteral("meeting.m4a")),
        folder.filePath(QStringLiteral("meeting.aac")),
        folder.filePath(QStringLiteral("-odd:name.m4a")),
    };
    for (const QString &source : sources)
        makeSpeechFile(source);
    const QString video = folder.filePath(QStringLiteral("meeting.mp4"));
    makeSpeechVideo(video);

    for (const QString &source : {sources[0], sources[1], sources[2], video}) {
        const Result<QString> prepared = convertToWhisperInputIfNeeded(source, {});
        ASSERT_TRUE(prepared) << source.toStdString() << ": " << prepared.error().message.toStdString();
        const QFileInfo converted(*prepared);
        // The converted file must not land beside the source, where it would mix with the user's
        // files.
        EXPECT_EQ(converted.absolutePath(), privateFolder);
        // Five groups of upper-case hexadecimal digits, as in the text form of a UUID. Names of
        // this kind keep conversions of equally named sources apart. The pattern is static so that
        // it is compiled once for the whole loop.
        static const QRegularExpression uuidName(
            QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\.wav$"),
            QRegularExpression::UseUnicodePropertiesOption);
        EXPECT_TRUE(uuidName.match(converted.fileName()).hasMatch()) << converted.fileName().toStdString();

        // The stand-in refuses any WAVE file that is not 16 kHz 16-bit PCM.
        QFile::remove(logPath);
        const Result<WhisperParsedTranscript> transcript = transcribe(*prepared);
        ASSERT_TRUE(transcript) << transcript.error().message.toStdString();
        // The log was deleted before this run; otherwise the line left by the previous source
        // would satisfy the check.
        EXPECT_TRUE(readStandInLog(logPath).contains(QStringLiteral("accepted audio")));

        // A successful conversion leaves its file to the caller. Without this call the check after
        // the test would find the wave files still there.
        removeTemporaryAudio(*prepared, source);
        EXPECT_FALSE(QFile::exists(*prepared));
        EXPECT_TRUE(QFile::exists(source));
    }
}

TEST_F(WhisperCommandLineTest, AFailedConversionReportsTheConvertersStatusAndLeavesNothing)
{
    const QString broken = folder.filePath(QStringLiteral("broken.m4a"));
    writeTextFile(broken, "this is no MPEG-4 file at all");
    const QString silentVideo = folder.filePath(QStringLiteral("silent.mov"));
    // A valid video without sound: the converter can open it but finds no audio to take, unlike
    // the broken file, which fails on opening.
    makeSilentVideo(silentVideo);

    // The converter's last lines of error output say why, below the failure's own text.
    const std::pair<QString, QString> cases[] = {
        {broken, QStringLiteral("Invalid data found when processing input")},
        {silentVideo, QStringLiteral("matches no streams")},
    };
    for (const auto &[source, reason] : cases) {
        const Result<QString> prepared = convertToWhisperInputIfNeeded(source, {});
        ASSERT_FALSE(prepared) << source.toStdString();
        EXPECT_TRUE(prepared.error().is(TranscriptionError::audioConversionFailed));
        // The first line is the failure's own text and the converter's words follow, one line
        // each.
        const QStringList lines = prepared.error().message.split(QLatin1Char('\n'));
        EXPECT_EQ(lines.first(), QStringLiteral("Audio conversion failed with exit code 1."));
        // At most six lines: the failure's text and up to five from the converter. They are joined
        // with spaces before the search, so a reason spread over two lines is found too.
        EXPECT_TRUE(lines.size() > 1 && lines.size() <= 6 && lines.mid(1).join(QLatin1Char(' ')).contains(reason))
            << prepared.error().message.toStdString();
        EXPECT_EQ(privateFolderEntries(), QStringList());
    }
}

TEST_F(WhisperCommandLineTest, CancellingAConversionRemovesThePartialWaveAndIsNoFailure)
{
    // The converter reads from a pipe that this test feeds, so it is caught mid-way with output written.
    const QString source = folder.filePath(QStringLiteral("live.m4a"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(source).constData(), 0600), 0);

    std::stop_source stop;
    // Written by the worker and read only after the closure below has joined it.
    std::optional<Result<QString>> prepared;
    std::thread worker([&] { prepared = convertToWhisperInputIfNeeded(source, stop.get_token()); });

    // A negative value means that the pipe is not open; the closure and the loop below both rely
    // on that.
    int pipe = -1;
    // Both the early failure and the normal path end here, because destroying a thread that has
    // not been joined would terminate the whole test program. The stop comes first, then the wait
    // for the reader to go, then the close, then the join. Closing earlier would give the
    // converter a regular end of input, and it could finish successfully before the stop reached
    // it.
    const auto finish = [&] {
        stop.request_stop();
        // The input ends only once the stop has ended the converter: the writing end of a pipe that nobody
        // reads any more reports an error.
        if (pipe >= 0) {
            // No events are asked for, since poll reports an error condition in any case. The wait
            // is bounded to ten seconds in case the reader never goes away.
            pollfd readerGone{.fd = pipe, .events = 0, .revents = 0};
            ::poll(&readerGone, 1, 10000);
            ::close(pipe);
        }
        pipe = -1;
        // Makes a second call harmless, as the resetting of the pipe above does.
        if (worker.joinable())
            worker.join();
    };
    QElapsedTimer timer;
    timer.start();
    while (pipe < 0 && timer.elapsed() < 10000) {
        // Opening a pipe for writing without blocking fails as long as nobody has it open for
        // reading. The loop therefore retries every 10 ms until the converter has started, and
        // gives up after ten seconds instead of hanging.
        pipe = ::open(QFile::encodeName(source).constData(), O_WRONLY | O_NONBLOCK);
        if (pipe < 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (pipe < 0) {
        finish();
        FAIL() << "the converter never opened its input";
    }
    ::fcntl(pipe, F_SETFL, 0);
    // A mono 16 kHz WAVE header that promises far more samples than will come, then samples a second at a
    // time until the converter has written some of its output.
    QByteArray header("RIFF\xff\xff\xff\x7fWAVEfmt ", 16);
    const char format[] = {16, 0, 0, 0, 1, 0, 1, 0, char(0x80), 0x3e, 0, 0, 0, 0x7d, 0, 0, 2, 0, 16, 0};
    // The length is passed explicitly because the bytes contain zeros, at which a plain string
    // would end. The header comes to 16 + 20 + 8 = 44 bytes.
    header.append(format, sizeof format);
    header.append("data\xf0\xff\xff\x7f", 8);
    // A short or failed write clears this flag, which ends the feeding loop below.
    bool written = ::write(pipe, header.constData(), header.size()) == header.size();
    // 16,000 samples of two bytes each make 32,000 bytes, one second of sound.
    const QByteArray second(32000, '\x10');
    // Looks the file up afresh on each call, since its name is chosen by the service and it may
    // not exist yet; until then the size counts as zero.
    const auto outputSize = [&] {
        const QStringList entries = privateFolderEntries();
        return entries.isEmpty() ? 0 : QFileInfo(privateFolder + QLatin1Char('/') + entries.first()).size();
    };
    // 44 bytes is the size of a bare wave header like the one above, so anything larger means that
    // samples have been written. The time limit is shared with the opening loop: ten seconds for
    // both.
    while (written && outputSize() <= 44 && timer.elapsed() < 10000)
        written = ::write(pipe, second.constData(), second.size()) == second.size();
    // Has to be measured before the stop, because the cancelled conversion takes the partial file
    // away.
    const bool partialOutput = outputSize() > 44;
    finish();

    EXPECT_TRUE(partialOutput) << "the converter wrote nothing before it was cancelled";
    // The first half asks whether the worker stored a result, the second whether that result is a
    // failure.
    ASSERT_TRUE(prepared && !*prepared);
    EXPECT_TRUE(prepared->error().isCancellation()) << prepared->error().message.toStdString();
}

TEST_F(WhisperCommandLineTest, ArgumentsCarryTheModelAudioLanguageAndOutputBase)
{
    const std::pair<TranscriptionLanguage, const char *> languages[] = {
        {TranscriptionLanguage::autoDetect, "auto"},
        {TranscriptionLanguage::english, "en"},
        {TranscriptionLanguage::chinese, "zh"},
    };
    for (const auto &[language, code] : languages) {
        service.language = language;
        // The command line is only put together here and nothing is started, so the paths need not
        // exist.
        EXPECT_EQ(arguments(QStringLiteral("/a/in.wav"), QStringLiteral("/t/OUT"), WhisperOutputFormat::json),
                  (QStringList{QStringLiteral("-m"), modelPath, QStringLiteral("-f"), QStringLiteral("/a/in.wav"),
                               QStringLiteral("-l"), QString::fromLatin1(code), QStringLiteral("-ng"),
                               QStringLiteral("-oj"), QStringLiteral("-of"), QStringLiteral("/t/OUT")}));
    }
    // Counting from zero, the model, audio and language options with their values and -ng take
    // places 0 to 6, which leaves the output format at 7. It is the place where text and JSON
    // output differ.
    EXPECT_EQ(arguments(QStringLiteral("/a/in.wav"), QStringLiteral("/t/OUT"), WhisperOutputFormat::text)[7],
              QStringLiteral("-otxt"));
}

TEST_F(WhisperCommandLineTest, EnvironmentPutsTheToolsFoldersFirst)
{
    struct Case {
        const char *libraryFolder;
        const char *backendFolder;
        // No value means that the variable is not set at all, which is a different case from being
        // set to an empty string.
        std::optional<QByteArray> inheritedLibraryPath;
        std::optional<QString> libraryPath;
        std::optional<QString> backendDir;
    };
    // The configured library folder goes before the inherited path, and a closing slash is
    // dropped: /w/lib/ with /usr/local/lib gives /w/lib:/usr/local/lib. A folder that is not
    // configured leaves the inherited variable as it was, for the libraries and the backends
    // alike.
    const Case cases[] = {
        {"/w/lib/", "/w/libexec/", QByteArray("/usr/local/lib"), QStringLiteral("/w/lib:/usr/local/lib"),
         QStringLiteral("/w/libexec")},
        {"/w/lib", "", std::nullopt, QStringLiteral("/w/lib"), QStringLiteral("/inherited/backends")},
        // An empty entry would make the loader search the current folder.
        {"/w/lib", "", QByteArray(""), QStringLiteral("/w/lib"), QStringLiteral("/inherited/backends")},
        {"", "/w/libexec", QByteArray("/kept"), QStringLiteral("/kept"), QStringLiteral("/w/libexec")},
    };
    // Set on purpose, so that its absence from the tool's environment shows it was removed and not
    // merely never there.
    ScopedEnvironment backendPath("GGML_BACKEND_PATH", "/never/passed");
    ScopedEnvironment backendDir("GGML_BACKEND_DIR", "/inherited/backends");
    for (const Case &testCase : cases) {
        // Lives for a single round, so one case's library path does not carry over into the next.
        std::optional<ScopedEnvironment> libraryPath;
        if (testCase.inheritedLibraryPath)
            libraryPath.emplace("LD_LIBRARY_PATH", *testCase.inheritedLibraryPath);
        else
            qunsetenv("LD_LIBRARY_PATH");
        service.configuration.libraryDirectoryPath = QString::fromLatin1(testCase.libraryFolder);
        service.configuration.backendDirectoryPath = QString::fromLatin1(testCase.backendFolder);
        const QProcessEnvironment environment = toolEnvironment();
        // Keeps an unset variable apart from an empty one, which asking for the value alone would
        // not.
        const auto value = [&](const char *name) -> std::optional<QString> {
            if (!environment.contains(QString::fromLatin1(name)))
                return std::nullopt;
            return environment.value(QString::fromLatin1(name));
        };
        EXPECT_EQ(value("LD_LIBRARY_PATH"), testCase.libraryPath) << testCase.libraryFolder;
        EXPECT_EQ(value("GGML_BACKEND_DIR"), testCase.backendDir) << testCase.backendFolder;
        EXPECT_FALSE(environment.contains(QStringLiteral("GGML_BACKEND_PATH")));
        EXPECT_EQ(value("HOME"), qEnvironmentVariable("HOME")) << "the rest is this process's environment";
    }
}

TEST_F(WhisperCommandLineTest, ARunGivesTheToolItsCommandLineAndReadsItsOutput)
{
    const QString audio = makeToolReadyWave(QStringLiteral("ready.wav"));
    service.language = TranscriptionLanguage::english;
    service.configuration.libraryDirectoryPath = QStringLiteral("/opt/whisper/lib");
    service.configuration.backendDirectoryPath = QStringLiteral("/opt/whisper/libexec");
    // Gives the run something to inherit, so the log can show the configured folder placed in
    // front of it.
    ScopedEnvironment libraryPath("LD_LIBRARY_PATH", "/usr/lib/extra");
    ScopedEnvironment backendPath("GGML_BACKEND_PATH", "/never/passed");

    QStringList progressTexts;
    // Starts as true so that the check below fails if the callback never runs.
    bool toolHadRunAtProgress = true;
    CapturedStandardStreams captured;
    const Result<WhisperParsedTranscript> transcript = transcribePreparedAudio(
        audio,
        [&](const TranscriptionProgress &progress) {
            progressTexts.append(progress.message);
            toolHadRunAtProgress = QFile::exists(logPath);
        },
        {});
    // The tool prints what it heard; the meeting's words must not end up in this process's output.
    EXPECT_EQ(captured.release(), QByteArray());
    ASSERT_TRUE(transcript) << transcript.error().message.toStdString();
    EXPECT_EQ(progressTexts, QStringList{QStringLiteral("Transcribing locally")});
    EXPECT_FALSE(toolHadRunAtProgress) << "the progress text comes before the tool starts";

    EXPECT_EQ(transcript->segments,
              (QList<TimedTranscriptSegment>{{0, 2.5, QStringLiteral("Hello from the meeting.")},
                                             {2.5, 4.12, QStringLiteral("Thanks, everyone.")}}));
    EXPECT_EQ(transcript->detectedLanguage, QStringLiteral("en"));
    EXPECT_EQ(transcript->task, QStringLiteral("transcribe"));

    QStringList arguments;
    QStringList environment;
    for (const QString &line : readStandInLog(logPath)) {
        // Nine characters are cut off here and twelve below, the lengths of the two prefixes with
        // their spaces.
        if (line.startsWith(QStringLiteral("argument ")))
            arguments.append(line.mid(9));
        if (line.startsWith(QStringLiteral("environment ")))
            environment.append(line.mid(12));
    }
    // Must stop the test on a mismatch, because the tenth entry is read by its index further down.
    ASSERT_EQ(arguments.size(), 10);
    EXPECT_EQ(arguments.mid(0, 9),
              (QStringList{QStringLiteral("-m"), modelPath, QStringLiteral("-f"), audio, QStringLiteral("-l"),
                           QStringLiteral("en"), QStringLiteral("-ng"), QStringLiteral("-oj"),
                           QStringLiteral("-of")}));
    // The output base is chosen anew by the service, so its name cannot be predicted and only its
    // folder is compared.
    EXPECT_EQ(QFileInfo(arguments[9]).absolutePath(), privateFolder);
    // This is what the tool itself saw, whereas the environment test looks only at what the
    // service would pass on.
    EXPECT_EQ(environment, (QStringList{QStringLiteral("LD_LIBRARY_PATH=/opt/whisper/lib:/usr/lib/extra"),
                                        QStringLiteral("GGML_BACKEND_DIR=/opt/whisper/libexec"),
                                        QStringLiteral("GGML_BACKEND_PATH unset")}));
}

TEST_F(WhisperCommandLineTest, EveryFailedRunFailsAndRemovesTheToolsOutput)
{
    const QString audio = makeToolReadyWave(QStringLiteral("ready.wav"));
    const QString unconvertedWave = folder.filePath(QStringLiteral("espeak-rate.wav"));
    // Comes out at 22,050 Hz, a rate the tool does not accept, and goes to it without the
    // conversion that would normally correct that.
    speakToWave(QStringLiteral("Hello."), QStringLiteral("en-us"), unconvertedWave);

    struct Case {
        const char *description;
        std::vector<std::pair<const char *, QByteArray>> environment;
        QString audio;
        // Left empty where the error is not one of the service's own transcription failures; then
        // only the kind is checked.
        std::optional<TranscriptionError> failure;
        Error::Kind kind;
        QString message;
    };
    // The first case writes a usable JSON file and still must fail, so the exit code counts before
    // the output. For a killed tool the signal's number stands in the message where the exit code
    // would be. With exit code 0 the failure shows only on reading the result: a missing file is a
    // file system error, a damaged one a decoding error.
    const Case cases[] = {
        {"exit code after writing JSON", {{"WHISPER_STAND_IN_EXIT", "4"}}, audio, TranscriptionError::commandFailed,
         Error::Kind::Failure, QStringLiteral("Local Whisper command failed with exit code 4.")},
        {"killed by a signal", {{"WHISPER_STAND_IN_SIGNAL", "9"}}, audio, TranscriptionError::commandFailed,
         Error::Kind::Failure, QStringLiteral("Local Whisper command failed with exit code 9.")},
        {"no JSON with exit 0", {{"WHISPER_STAND_IN_OUTPUT", "none"}}, audio, std::nullopt, Error::Kind::FileSystem,
         QString()},
        {"malformed JSON", {{"WHISPER_STAND_IN_OUTPUT", "malformed"}}, audio, std::nullopt, Error::Kind::Decoding,
         QString()},
        // Like the real tool, the stand-in exits 0 without output for audio it cannot use.
        {"a WAVE file at the wrong rate", {}, unconvertedWave, std::nullopt, Error::Kind::FileSystem, QString()},
    };
    for (const Case &testCase : cases) {
        // Holds the overrides until the round ends, so that they reach this run of the tool and
        // not the next.
        std::vector<std::unique_ptr<ScopedEnvironment>> environment;
        for (const auto &[name, value] : testCase.environment)
            environment.push_back(std::make_unique<ScopedEnvironment>(name, value));
        const Result<WhisperParsedTranscript> transcript = transcribe(testCase.audio);
        ASSERT_FALSE(transcript) << testCase.description;
        EXPECT_FALSE(transcript.error().isCancellation()) << testCase.description;
        EXPECT_EQ(transcript.error().kind, testCase.kind) << testCase.description;
        if (testCase.failure) {
            EXPECT_TRUE(transcript.error().is(*testCase.failure)) << testCase.description;
        }
        // An empty message means that the wording comes from elsewhere and is not compared.
        if (!testCase.message.isEmpty()) {
            EXPECT_EQ(transcript.error().message, testCase.message) << testCase.description;
        }
        EXPECT_EQ(privateFolderEntries(), QStringList()) << testCase.description;
    }
    // Shows that the last case failed for the intended reason: the tool did start and turned the
    // audio down for its rate.
    EXPECT_TRUE(readStandInLog(logPath).contains(QStringLiteral("rejected audio: WAVE is not 16 kHz 16-bit PCM "
                                                                "(rate 22050, bits 16)")));

    // What the tool said on its error output before it failed comes with the failure.
    const QString missingModel = folder.filePath(QStringLiteral("Models/missing.bin"));
    service.configuration.modelPath = missingModel;
    const Result<WhisperParsedTranscript> withoutModel = transcribe(audio);
    ASSERT_FALSE(withoutModel);
    EXPECT_TRUE(withoutModel.error().is(TranscriptionError::commandFailed));
    // The service's own sentence comes first and the tool's error output follows on a new line.
    EXPECT_EQ(withoutModel.error().message, QStringLiteral("Local Whisper command failed with exit code 3.\n"
                                                           "error: failed to load model '%1'").arg(missingModel));

    service.configuration.executablePath = folder.filePath(QStringLiteral("missing-whisper-cli"));
    const Result<WhisperParsedTranscript> missing = transcribe(audio);
    ASSERT_FALSE(missing);
    EXPECT_FALSE(missing.error().isCancellation());
    // A tool that cannot be started has no exit code to report, so this must not look like a run
    // that failed.
    EXPECT_FALSE(missing.error().is(TranscriptionError::commandFailed));
}

TEST_F(WhisperCommandLineTest, ACancelledRunEndsAsACancellationAndRemovesTheOutput)
{
    const QString audio = makeToolReadyWave(QStringLiteral("ready.wav"));
    {
        std::stop_source stop;
        // Requested before the call, so the service has to look at the token before it starts a
        // process.
        stop.request_stop();
        const Result<WhisperParsedTranscript> transcript = transcribe(audio, stop.get_token());
        ASSERT_FALSE(transcript);
        EXPECT_TRUE(transcript.error().isCancellation());
        EXPECT_FALSE(QFile::exists(logPath)) << "a run cancelled before it started runs no tool";
    }

    // The tool has written its output and ignores the termination request; it is killed in the end.
    ScopedEnvironment hang("WHISPER_STAND_IN_HANG", "1");
    ScopedEnvironment stubborn("WHISPER_STAND_IN_IGNORE_SIGTERM", "1");
    // Waits for the line that shows the tool at work before it requests the stop, so the
    // cancellation meets a live process.
    const auto stopped = runStoppedAtLogLine(logPath, QStringLiteral("running"),
                                             [&](std::stop_token token) { return transcribe(audio, token); });
    // Without that line the stop might have come too early, and the checks below would prove
    // nothing about a running tool.
    ASSERT_TRUE(stopped.sawLine);
    // The output did exist at some point, which gives the empty private folder demanded after the
    // test its meaning.
    EXPECT_TRUE(readStandInLog(logPath).contains(QStringLiteral("wrote json")));
    ASSERT_TRUE(stopped.result && !*stopped.result);
    EXPECT_TRUE(stopped.result->error().isCancellation());
    // By the time the call returns the process must be gone, even though it ignored the polite
    // request to end.
    EXPECT_FALSE(standInProcessIsRunning(stopped.childPid));
}
