#pragma once

#include <QString>

#include <functional>
#include <memory>

class ReviewMediaPlaying;

// Makes the player of one review media file. Apart from the player's interface, so that whoever only holds or
// hands on a maker of players, as the review playback controller's header does, needs nothing of the player.
using ReviewMediaPlayerFactory = std::function<std::unique_ptr<ReviewMediaPlaying>(const QString &filePath)>;
