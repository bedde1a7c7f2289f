/*
 * Hands each new player to the caller, who owns it, and keeps only a QPointer that turns null on
 * deletion; the lambda captures this, so the factory must not outlive its maker.
 */
#include "FakeReviewMediaPlayer.h"

ReviewMediaPlayerFactory FakeReviewMediaPlayers::factory()
{
    return [this](const QString &filePath) {
        auto player = std::make_unique<FakeReviewMediaPlayer>(filePath);
        made.append(player.get());
        return player;
    };
}
