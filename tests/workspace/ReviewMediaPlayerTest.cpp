// The review player on the desktop's media framework, playing real speech: a WAVE file and an AAC file in an
// MPEG-4 container, as meeting tools leave them.

#include "EventLoopWaiting.h"
#include "MediaFixtures.h"
#include "NativeTreeRemoval.h"
#include "platform/MediaDuration.h"
#include "platform/NativePath.h"
#include "workspace/ReviewMediaPlayer.h"
#include "workspace/ReviewPlaybackController.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <sys/stat.h>

namespace {

// Long enough to seek in and to hear the end coming.
const QString speech = QStringLiteral(
    "We should look at the quarterly budget again before the planning review next week, because the numbers "
    "from marketing still do not match what finance reported.");

// The framework reads ahead before it reports a position; a generous bound keeps a loaded machine from failing.
constexpr int readyTimeout = 15000;

// The player on the framework, counting how often the controller looked at it: a test that means "it stays
// so" waits for the controller to have looked a few times more, however slowly the machine runs.
class WatchedPlayer final : public ReviewMediaPlaying {
public:
    WatchedPlayer(const QString &filePath, int &looks)
        : m_player(filePath)
        , m_looks(looks)
    {
        connect(&m_player, &ReviewMediaPlaying::durationLoaded, this, &ReviewMediaPlaying::durationLoaded);
    }

    void play() override { m_player.play(); }
    void pause() override { m_player.pause(); }
    void seek(double seconds) override { m_player.seek(seconds); }
    double currentSeconds() const override { return m_player.currentSeconds(); }
    bool isPlaying() const override
    {
        ++m_looks;
        return m_player.isPlaying();
    }

private:
    ReviewMediaPlayer m_player;
    int &m_looks;
};

class ReviewMediaPlayerTest : public ::testing::TestWithParam<const char *> {
protected:
    static void SetUpTestSuite()
    {
        // These tests are about playing: the framework's start, which a player made before it waits for, is not.
        ReviewMediaPlayer::prepareFramework();
        waitUntil([] { return ReviewMediaPlayer::isFrameworkReady(); }, readyTimeout);
        s_media = new QTemporaryDir;
        for (const char *extension : {"wav", "m4a"})
            makeSpeechFile(s_media->filePath(QStringLiteral("speech.") + QLatin1String(extension)), speech);
    }

    static void TearDownTestSuite()
    {
        delete s_media;
        s_media = nullptr;
    }

    static QString file() { return s_media->filePath(QStringLiteral("speech.") + QLatin1String(GetParam())); }

    double fileDuration() const
    {
        const std::optional<double> seconds = mediaDurationSeconds(file());
        EXPECT_TRUE(seconds && *seconds > 4) << "the speech is too short to test with";
        return seconds.value_or(0);
    }

    bool waitForDuration() { return waitUntil([&] { return controller.durationSeconds() > 0; }, readyTimeout); }

    bool waitForLooks(int count)
    {
        const int until = looks + count;
        return waitUntil([&] { return looks >= until; }, readyTimeout);
    }

    int looks = 0;
    ReviewPlaybackController controller{
        [this](const QString &filePath) { return std::make_unique<WatchedPlayer>(filePath, looks); }};

    static inline QTemporaryDir *s_media = nullptr;
};

TEST_P(ReviewMediaPlayerTest, LoadsPausedReportsTheDurationOnceAndPlaysAndPauses)
{
    QSignalSpy durations(&controller, &ReviewPlaybackController::durationSecondsChanged);
    controller.load(file(), 0);
    ASSERT_TRUE(waitForDuration());
    EXPECT_NEAR(controller.durationSeconds(), fileDuration(), 0.1);
    ASSERT_TRUE(waitForLooks(3));
    EXPECT_EQ(durations.count(), 1);
    EXPECT_EQ(controller.positionSeconds(), 0) << "a loaded file never starts on its own";
    EXPECT_FALSE(controller.isPlaying());

    controller.togglePlayback();
    ASSERT_TRUE(waitUntil([&] { return controller.positionSeconds() > 0.6; }, readyTimeout));
    EXPECT_TRUE(controller.isPlaying());

    controller.togglePlayback();
    EXPECT_FALSE(controller.isPlaying());
    ASSERT_TRUE(waitForLooks(2));
    const double pausedAt = controller.positionSeconds();
    ASSERT_TRUE(waitForLooks(3));
    EXPECT_EQ(controller.positionSeconds(), pausedAt);
    EXPECT_FALSE(controller.isPlaying());

    // Loading the same file again is a load of its own, with its own single duration.
    controller.load(file(), 0);
    EXPECT_EQ(controller.durationSeconds(), 0);
    ASSERT_TRUE(waitForDuration());
    ASSERT_TRUE(waitForLooks(3));
    EXPECT_EQ(durations.count(), 3);
}

TEST_P(ReviewMediaPlayerTest, APositionAskedForBeforeTheMediaIsReadyHoldsAndPlaybackStartsThere)
{
    QList<double> positions;
    QObject::connect(&controller, &ReviewPlaybackController::positionSecondsChanged, &controller,
            [&] { positions.append(controller.positionSeconds()); });
    controller.load(file(), 1);
    controller.seek(2.5);
    ASSERT_TRUE(waitForDuration());
    ASSERT_TRUE(waitForLooks(3));
    EXPECT_EQ(controller.positionSeconds(), 2.5);

    controller.togglePlayback();
    ASSERT_TRUE(waitUntil([&] { return controller.positionSeconds() > 2.9; }, readyTimeout));
    // From the load on, the position never went back to where the framework starts before it is positioned.
    EXPECT_EQ(positions.first(), 1);
    for (const double position : positions.mid(1))
        EXPECT_GE(position, 2.5);
}

TEST_P(ReviewMediaPlayerTest, PlayingToTheEndStopsThereAndTheNextToggleStartsOver)
{
    controller.load(file(), 0);
    ASSERT_TRUE(waitForDuration());
    const double duration = controller.durationSeconds();
    controller.seek(duration - 0.6);
    controller.togglePlayback();
    ASSERT_TRUE(waitUntil([&] { return !controller.isPlaying(); }, readyTimeout));
    EXPECT_NEAR(controller.positionSeconds(), duration, 0.25);
    ASSERT_TRUE(waitForLooks(3));
    EXPECT_FALSE(controller.isPlaying());
    EXPECT_NEAR(controller.positionSeconds(), duration, 0.25);

    controller.togglePlayback();
    EXPECT_TRUE(controller.isPlaying());
    ASSERT_TRUE(waitUntil([&] { return controller.positionSeconds() > 0.3 && controller.positionSeconds() < 2; },
                          readyTimeout));
    EXPECT_TRUE(controller.isPlaying());
}

TEST_P(ReviewMediaPlayerTest, AMissingFileKeepsTheShownPositionAndNeverPlays)
{
    const QString missing = s_media->filePath(QStringLiteral("gone.") + QLatin1String(GetParam()));
    controller.load(missing, 3);
    controller.togglePlayback();
    ASSERT_TRUE(waitForLooks(5));
    EXPECT_EQ(controller.sourceURL(), missing);
    EXPECT_EQ(controller.positionSeconds(), 3);
    EXPECT_EQ(controller.durationSeconds(), 0);
    EXPECT_FALSE(controller.isPlaying());
}

INSTANTIATE_TEST_SUITE_P(SpeechFiles, ReviewMediaPlayerTest, ::testing::Values("wav", "m4a"));

// The framework's first start builds its plugin registry, seconds on a machine that never ran it. A player asked
// for meanwhile answers at once, and plays from the position asked for once the framework is ready.
TEST(ReviewMediaPlayerStart, APlayerAskedForWhileTheFrameworkBuildsItsRegistryAnswersAtOnceAndPlaysOnceReady)
{
    QTemporaryDir media;
    const QString file = media.filePath(QStringLiteral("speech.wav"));
    makeSpeechFile(file, speech);
    // A registry of its own, which the framework has to build: as in a home where it never ran.
    qputenv("GST_REGISTRY", media.filePath(QStringLiteral("registry.bin")).toLocal8Bit());

    ReviewPlaybackController controller{ReviewMediaPlayer::factory()};
    QList<double> positions;
    QObject::connect(&controller, &ReviewPlaybackController::positionSecondsChanged, &controller,
                     [&] { positions.append(controller.positionSeconds()); });
    QElapsedTimer asking;
    asking.start();
    controller.load(file, 1.5);
    controller.togglePlayback();
    EXPECT_LT(asking.elapsed(), 500) << "the window waited for the framework";
    EXPECT_EQ(controller.positionSeconds(), 1.5);

    ASSERT_TRUE(waitUntil([&] { return controller.positionSeconds() > 2.2; }, 2 * readyTimeout));
    EXPECT_TRUE(ReviewMediaPlayer::isFrameworkReady());
    EXPECT_TRUE(controller.isPlaying());
    for (const double position : positions)
        EXPECT_GE(position, 1.5) << "playback started before the position asked for";
}

// The framework takes file names as text; a file in a folder named in Latin-1 plays all the same.
TEST(ReviewMediaPlayerPaths, PlaysAFileInAFolderNamedInLatin1)
{
    QTemporaryDir media;
    const NativeTreeRemoval removal(media.path());
    const QString folder = media.path() + QLatin1Char('/') + pathFromNative("R\xe9union");
    ASSERT_EQ(::mkdir(nativePath(folder).constData(), 0700), 0);
    const QString file = folder + QLatin1Char('/') + pathFromNative("enregistr\xe9.m4a");
    makeSpeechFile(media.filePath(QStringLiteral("speech.m4a")), speech);
    ASSERT_EQ(::rename(nativePath(media.filePath(QStringLiteral("speech.m4a"))).constData(), nativePath(file).constData()), 0);

    ReviewPlaybackController controller{ReviewMediaPlayer::factory()};
    controller.load(file, 0);
    ASSERT_TRUE(waitUntil([&] { return controller.durationSeconds() > 0; }, readyTimeout));
    EXPECT_NEAR(controller.durationSeconds(), mediaDurationSeconds(file).value_or(0), 0.1);
    controller.togglePlayback();
    EXPECT_TRUE(waitUntil([&] { return controller.positionSeconds() > 0.6; }, readyTimeout));
}

} // namespace
