// The archive below a home whose name is not UTF-8 (copied from an older system, or made by a recorder): every
// store, the models and the whisper tool reach the folders the environment names, byte for byte, and nothing is
// made beside them under a decoded name.

#include "DecodedNames.h"
#include "LocalHttpServer.h"
#include "ModelDownloadTargets.h"
#include "NativeTreeRemoval.h"
#include "RecordingBuilders.h"
#include "StandInWorkspace.h"
#include "TranscriptBuilders.h"
#include "platform/ApplicationSupport.h"
#include "platform/FileContents.h"
#include "platform/NativePath.h"
#include "services/AutoTranscriptionQueueStore.h"
#include "services/LocalDiarizationService.h"
#include "services/PersonStore.h"
#include "services/TranscriptFileStore.h"
#include "services/TranscriptSearch.h"
#include "services/TranscriptStore.h"
#include "services/URLSessionWhisperModelDownloader.h"
#include "services/WhisperCommandTranscriptionService.h"
#include "services/WhisperResourceResolver.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

class ArchiveNamedOutsideUtf8Test : public ::testing::Test, protected StandInWorkspace {
protected:
    void SetUp() override { ASSERT_EQ(::mkdir(home.constData(), 0700), 0); }

    QByteArray home = QFile::encodeName(folder.path()) + "/Ren\xe9\xff\xfe";
    NativeTreeRemoval removal{pathFromNative(home)};
    ScopedEnvironment homeVariable{"HOME", home};
    // Unset, so the archive is below the home.
    ScopedEnvironment dataHome{"XDG_DATA_HOME", QByteArray()};
    QString archive = pathFromNative(home + "/.local/share/Quorvane");
    QString model = archive + QStringLiteral("/Models/ggml-tiny.en-q5_1.bin");
};

} // namespace

// What an earlier run stored there (people, a transcript, the paused queue, a model) is what the stores that are
// told no folder, as the application's are, find.
TEST_F(ArchiveNamedOutsideUtf8Test, EveryStoreReadsTheArchiveTheEnvironmentNames)
{
    const QDateTime when(QDate(2026, 3, 2), QTime(9, 0), Qt::UTC);
    ASSERT_TRUE(PersonStore(archive).create(QStringLiteral("Ana"), std::nullopt, when));
    TranscriptDocument budget = transcriptOf(QStringLiteral("/meetings/Budget"), QStringLiteral("Budget"));
    budget.body = QStringLiteral("[00:00] Speaker 1\nThe budget is approved.");
    ASSERT_TRUE(TranscriptStore(archive).transcripts().save(budget));
    AutoTranscriptionQueueSnapshot paused = AutoTranscriptionQueueSnapshot::empty();
    paused.isPaused = true;
    ASSERT_TRUE(AutoTranscriptionQueueStore(archive).save(paused));
    ASSERT_TRUE(writeFileAtomically(model, "lmgg model"));
    struct stat status {};
    ASSERT_EQ(::stat((home + "/.local/share/Quorvane/People.json").constData(), &status), 0);

    EXPECT_EQ(applicationSupportFolder(), archive);
    const Result<QList<Person>> people = PersonStore().activePeople(QString());
    ASSERT_TRUE(people) << people.error().message.toStdString();
    ASSERT_EQ(people->size(), 1);
    EXPECT_EQ(people->first().name, QStringLiteral("Ana"));
    const TranscriptStore store;
    EXPECT_EQ(store.search().searchTranscripts(QStringLiteral("budget"), std::nullopt).value_or(QList<TranscriptSearchResult>()).size(), 1);
    EXPECT_EQ(store.search().savedTranscriptCount().value_or(0), 1);
    EXPECT_TRUE(AutoTranscriptionQueueStore().load().value_or(AutoTranscriptionQueueSnapshot::empty()).isPaused);
    EXPECT_EQ(WhisperResourceResolver::installedModelURL(WhisperModel::fastEnglish), model);
    EXPECT_EQ(decodedNamesBelow(folder.path()), QStringList());
}

// The whisper tool, a child program that takes its file names as text, is handed the model below the archive, and
// the speakers are told apart with parameter files kept there too.
TEST_F(ArchiveNamedOutsideUtf8Test, TheWhisperToolRunsOnTheModelBelowIt)
{
    ASSERT_TRUE(writeFileAtomically(model, "lmgg model"));
    const QString wave = makeToolReadyWave(QStringLiteral("Weekly.wav"));
    WhisperCommandTranscriptionService service;
    service.configuration = standInConfiguration();
    service.configuration.modelPath = model;
    service.diarizationService = std::make_shared<LocalDiarizationService>();

    const Result<TranscriptDocument> transcript =
        transcribeWith(service, recordingIn(folder.path(), {assetAt(wave, RecordingAssetKind::audio)}));
    ASSERT_TRUE(transcript) << transcript.error().message.toStdString();
    EXPECT_FALSE(transcript->body.isEmpty());
    struct stat status {};
    EXPECT_EQ(::stat((home + "/.local/share/Quorvane/DiarizationModels").constData(), &status), 0);
    EXPECT_EQ(decodedNamesBelow(folder.path()), QStringList());
}

// A downloaded model is stored in the models folder below it, ready to be moved into place.
TEST_F(ArchiveNamedOutsideUtf8Test, AModelDownloadIsStoredBelowIt)
{
    LocalHttpServer server;
    const QByteArray body = QByteArray("lmgg") + QByteArray(4096, '\x07');
    server.respond(englishTarget, HttpResponse::ok(body));
    const QString models = archive + QStringLiteral("/Models");
    ASSERT_TRUE(ensureFolder(models));

    const Result<QString> downloaded =
        URLSessionWhisperModelDownloader(server.url()).download(WhisperModel::fastEnglish, models, {}, {});
    ASSERT_TRUE(downloaded) << downloaded.error().message.toStdString();
    EXPECT_EQ(readFileContents(*downloaded).value_or(QByteArray()), body);
    ASSERT_EQ(::rename(nativePath(*downloaded).constData(), nativePath(model).constData()), 0);
    EXPECT_EQ(readFileContents(model).value_or(QByteArray()), body);
    EXPECT_EQ(decodedNamesBelow(folder.path()), QStringList());
}
