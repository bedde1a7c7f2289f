#include "FakeReviewMediaPlayer.h"
#include "ReviewPlaybackController.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <limits>

namespace {

class ReviewPlaybackControllerTest : public ::testing::Test {
protected:
    FakeReviewMediaPlayers players;
    ReviewPlaybackController controller{players.factory()};
};

TEST_F(ReviewPlaybackControllerTest, SeekClampsToZeroAndOnceTheDurationIsKnownToIt)
{
    controller.seek(-3);
    EXPECT_EQ(controller.positionSeconds(), 0);
    controller.seek(10);
    EXPECT_EQ(controller.positionSeconds(), 10);
    controller.seek(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(controller.positionSeconds(), 0);
    controller.seek(std::numeric_limits<double>::infinity());
    EXPECT_EQ(controller.positionSeconds(), 0);

    controller.load(QStringLiteral("/media/a.m4a"), 0);
    players.latest()->reportDuration(8);
    controller.seek(10);
    EXPECT_EQ(controller.positionSeconds(), 8);
    EXPECT_EQ(players.latest()->seeks.last(), 8);
}

TEST_F(ReviewPlaybackControllerTest, LoadPutsANewPausedPlayerAtTheInitialPositionAndLooksUpItsDuration)
{
    controller.load(QStringLiteral("/media/a.m4a"), -1);
    EXPECT_EQ(controller.sourceURL(), QStringLiteral("/media/a.m4a"));
    EXPECT_EQ(controller.positionSeconds(), 0);
    EXPECT_EQ(controller.durationSeconds(), 0);
    EXPECT_FALSE(controller.isPlaying());
    ASSERT_EQ(players.made.size(), 1);
    EXPECT_EQ(players.latest()->seeks, QList<double>{0});

    players.latest()->reportDuration(std::numeric_limits<double>::infinity());
    EXPECT_EQ(controller.durationSeconds(), 0);

    // The same file again gets a new player; the old one is gone with its late answers.
    QPointer<FakeReviewMediaPlayer> first = players.latest();
    controller.load(QStringLiteral("/media/a.m4a"), 12);
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(players.made.size(), 2);
    EXPECT_EQ(controller.positionSeconds(), 12);
    players.latest()->reportDuration(30);
    EXPECT_EQ(controller.durationSeconds(), 30);
}

TEST_F(ReviewPlaybackControllerTest, ToggleRestartsAtTheEndAndDoesNothingWithoutAPlayer)
{
    QSignalSpy playing(&controller, &ReviewPlaybackController::isPlayingChanged);
    controller.togglePlayback();
    EXPECT_EQ(playing.size(), 0);

    controller.load(QStringLiteral("/media/a.m4a"), 59.96);
    players.latest()->reportDuration(60);
    controller.togglePlayback();
    EXPECT_TRUE(controller.isPlaying());
    EXPECT_EQ(controller.positionSeconds(), 0);
    EXPECT_TRUE(players.latest()->playing);

    controller.togglePlayback();
    EXPECT_FALSE(controller.isPlaying());
    controller.seek(59.94);
    controller.togglePlayback();
    EXPECT_EQ(controller.positionSeconds(), 59.94);
}

TEST_F(ReviewPlaybackControllerTest, TheTickFollowsThePlayerAndSkipsATimeItCannotTell)
{
    controller.load(QStringLiteral("/media/a.m4a"), 4);
    FakeReviewMediaPlayer *player = players.latest();
    player->playing = true;
    QSignalSpy position(&controller, &ReviewPlaybackController::positionSecondsChanged);
    ASSERT_TRUE(QTest::qWaitFor([&] { return controller.isPlaying(); }, 2000));
    EXPECT_EQ(controller.positionSeconds(), 4);
    EXPECT_EQ(position.size(), 0);

    player->current = 6.5;
    ASSERT_TRUE(QTest::qWaitFor([&] { return controller.positionSeconds() == 6.5; }, 2000));
    // At the end the player stops on its own; the next tick shows it.
    player->playing = false;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !controller.isPlaying(); }, 2000));
}

TEST_F(ReviewPlaybackControllerTest, UnloadReturnsToTheEmptyStateAndASecondUnloadTellsNoOne)
{
    controller.load(QStringLiteral("/media/a.m4a"), 3);
    players.latest()->reportDuration(20);
    controller.unload();
    EXPECT_EQ(controller.sourceURL(), std::nullopt);
    EXPECT_EQ(controller.positionSeconds(), 0);
    EXPECT_EQ(controller.durationSeconds(), 0);
    EXPECT_TRUE(players.latest() == nullptr);

    QSignalSpy source(&controller, &ReviewPlaybackController::sourceURLChanged);
    QSignalSpy position(&controller, &ReviewPlaybackController::positionSecondsChanged);
    controller.unload();
    EXPECT_EQ(source.size() + position.size(), 0);
    // Without a player only the position moves.
    controller.seek(7);
    EXPECT_EQ(controller.positionSeconds(), 7);
}

} // namespace
