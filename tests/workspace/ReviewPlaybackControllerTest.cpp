// The review player's own rules, over a player that plays nothing; ReviewMediaPlayerTest plays real files.

#include "FakeReviewMediaPlayer.h"
#include "workspace/ReviewPlaybackController.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <limits>

namespace {

// Drives a ReviewPlaybackController through load, seek, togglePlayback and unload, and checks both
// what the controller reports and what reached the fake player behind it. The factory given to the
// controller records the players it makes, so a test can take the latest one, hand it a duration,
// a playing flag or a current time, and read back its list of seeks. Each test loads a file before
// it asks for the latest player. Calls on the controller take effect at once; only the tick needs
// a running event loop.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();

class ReviewPlaybackControllerTest : public ::testing::Test {
protected:
    // Declared before the controller because members are built in this order and destroyed in
    // reverse: the factory exists when the controller takes it, and the list outlives the
    // controller.
    FakeReviewMediaPlayers players;
    ReviewPlaybackController controller{players.factory()};
};

TEST_F(ReviewPlaybackControllerTest, SeekClampsToZeroAndToAKnownDurationAndTreatsUnplayableTimesAsZero)
{
    // 1e12 passes unchanged while the equally finite 1e300 becomes 0, so a time can be too large
    // to play even when no duration limits it.
    const std::pair<double, double> withoutDuration[] = {
        {-3, 0}, {10, 10}, {1e12, 1e12}, {nan, 0}, {infinity, 0}, {-infinity, 0}, {1e300, 0}};
    for (const auto &[asked, expected] : withoutDuration) {
        controller.seek(asked);
        EXPECT_EQ(controller.positionSeconds(), expected) << asked;
    }

    controller.load(QStringLiteral("/media/a.m4a"), 0);
    players.latest()->reportDuration(8);
    // With 8 seconds known, 10 is cut to 8 but 1e300 still gives 0: whether a time is playable is
    // decided before the clamp, or it would end at 8 as well.
    const std::pair<double, double> withDuration[] = {{10, 8}, {7.5, 7.5}, {-1, 0}, {1e300, 0}};
    for (const auto &[asked, expected] : withDuration) {
        controller.seek(asked);
        EXPECT_EQ(controller.positionSeconds(), expected) << asked;
        EXPECT_EQ(players.latest()->seeks.last(), expected) << asked;
    }
}

TEST_F(ReviewPlaybackControllerTest, LoadStartsPausedAtAPlayablePositionWithAFreshPlayerAndNoDuration)
{
    for (const double initial : {-1.0, nan, infinity, 1e300}) {
        controller.load(QStringLiteral("/media/a.m4a"), initial);
        EXPECT_EQ(controller.sourceURL(), QStringLiteral("/media/a.m4a"));
        EXPECT_EQ(controller.positionSeconds(), 0) << initial;
        EXPECT_EQ(controller.durationSeconds(), 0);
        EXPECT_FALSE(controller.isPlaying());
        // Exactly one seek, already corrected to 0: the list belongs to the player this load made,
        // so earlier rounds cannot add to it.
        EXPECT_EQ(players.latest()->seeks, QList<double>{0}) << initial;
    }
    // Every load made its own player, and only the latest is kept.
    ASSERT_EQ(players.made.size(), 4);
    EXPECT_EQ(std::ranges::count_if(players.made, [](const auto &player) { return !player.isNull(); }), 1);
}

TEST_F(ReviewPlaybackControllerTest, TheDurationCountsOncePerLoadAndNeverFromAnEarlierLoad)
{
    controller.load(QStringLiteral("/media/a.m4a"), 0);
    // A QPointer turns null when its object is deleted, so the test can ask about the old player
    // after the next load without touching freed memory.
    QPointer<FakeReviewMediaPlayer> first = players.latest();
    first->reportDuration(60);
    first->reportDuration(61);
    EXPECT_EQ(controller.durationSeconds(), 60);

    // The same file again is a new load: its duration starts at 0 and its own lookup counts.
    controller.load(QStringLiteral("/media/a.m4a"), 5);
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(controller.durationSeconds(), 0);
    // An unusable duration uses up the one report a load accepts: after nan the value stays 0, and
    // the 42 that follows is ignored.
    players.latest()->reportDuration(nan);
    EXPECT_EQ(controller.durationSeconds(), 0);
    players.latest()->reportDuration(42);
    EXPECT_EQ(controller.durationSeconds(), 0);

    controller.load(QStringLiteral("/media/b.m4a"), 0);
    players.latest()->reportDuration(-4);
    EXPECT_EQ(controller.durationSeconds(), 0);
}

TEST_F(ReviewPlaybackControllerTest, TogglePlaysPausesAndRestartsOnlyFromTheEnd)
{
    QSignalSpy playing(&controller, &ReviewPlaybackController::isPlayingChanged);
    controller.togglePlayback();
    EXPECT_EQ(playing.count(), 0);

    controller.load(QStringLiteral("/media/a.m4a"), 59.96);
    FakeReviewMediaPlayer *player = players.latest();
    // While the duration is unknown playback goes on from wherever it stands.
    controller.togglePlayback();
    EXPECT_TRUE(player->playing);
    EXPECT_EQ(player->seeks, QList<double>{59.96});
    controller.togglePlayback();
    EXPECT_FALSE(controller.isPlaying());

    // At 59.96 the position is 0.04 seconds short of 60, which counts as the end, so the next
    // toggle goes back to 0. 59.94, tried below, is 0.06 short and plays on from there.
    player->reportDuration(60);
    controller.togglePlayback();
    EXPECT_EQ(controller.positionSeconds(), 0);
    EXPECT_EQ(player->seeks.last(), 0);
    // Pauses again, so that the toggle after the seek starts playback instead of stopping it.
    controller.togglePlayback();

    controller.seek(59.94);
    controller.togglePlayback();
    EXPECT_EQ(controller.positionSeconds(), 59.94);
    EXPECT_TRUE(controller.isPlaying());
}

TEST_F(ReviewPlaybackControllerTest, TheTickFollowsThePlayerAndSkipsTimesItCannotTell)
{
    controller.load(QStringLiteral("/media/a.m4a"), 3);
    FakeReviewMediaPlayer *player = players.latest();
    QSignalSpy position(&controller, &ReviewPlaybackController::positionSecondsChanged);

    // Set on the fake directly, not through togglePlayback, so the controller can learn of it only
    // by looking at the player.
    player->playing = true;
    player->current = nan;
    ASSERT_TRUE(QSignalSpy(&controller, &ReviewPlaybackController::isPlayingChanged).wait(1000));
    EXPECT_EQ(controller.positionSeconds(), 3);
    EXPECT_EQ(position.count(), 0);

    player->current = 4.5;
    ASSERT_TRUE(position.wait(1000));
    EXPECT_EQ(controller.positionSeconds(), 4.5);

    // The player stopped at the end of its media: the position stays where it ended.
    player->playing = false;
    ASSERT_TRUE(QSignalSpy(&controller, &ReviewPlaybackController::isPlayingChanged).wait(1000));
    EXPECT_EQ(controller.positionSeconds(), 4.5);
}

TEST_F(ReviewPlaybackControllerTest, UnloadReturnsToTheStartValuesAndASecondUnloadNotifiesNothing)
{
    controller.load(QStringLiteral("/media/a.m4a"), 12);
    players.latest()->reportDuration(30);
    controller.togglePlayback();
    QPointer<FakeReviewMediaPlayer> player = players.latest();

    controller.unload();
    EXPECT_TRUE(player.isNull());
    EXPECT_EQ(controller.sourceURL(), std::nullopt);
    EXPECT_EQ(controller.positionSeconds(), 0);
    EXPECT_EQ(controller.durationSeconds(), 0);
    EXPECT_FALSE(controller.isPlaying());

    // The spies are made after the first unload, so they count the signals of the second one
    // alone.
    QSignalSpy source(&controller, &ReviewPlaybackController::sourceURLChanged);
    QSignalSpy position(&controller, &ReviewPlaybackController::positionSecondsChanged);
    QSignalSpy duration(&controller, &ReviewPlaybackController::durationSecondsChanged);
    QSignalSpy playing(&controller, &ReviewPlaybackController::isPlayingChanged);
    controller.unload();
    EXPECT_EQ(source.count() + position.count() + duration.count() + playing.count(), 0);

    // Without a file only the position moves.
    controller.seek(7);
    EXPECT_EQ(controller.positionSeconds(), 7);
    EXPECT_EQ(controller.sourceURL(), std::nullopt);
}

} // namespace
