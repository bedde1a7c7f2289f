#pragma once

// A player goes with its maker: whoever implements one also makes it.
#include "workspace/ReviewMediaPlayerFactory.h"

#include <QObject>

// The platform player of one review media file, as the review playback controller needs it. A player is made
// for one file and never fails to be made, even for a file that cannot be played: such a player just never
// advances.
class ReviewMediaPlaying : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    virtual void play() = 0;
    virtual void pause() = 0;
    // Frame-exact. Asked for before the media is ready, it lands once the media can be positioned.
    virtual void seek(double seconds) = 0;
    // Not a number while the player cannot tell, for instance while it loads or seeks.
    virtual double currentSeconds() const = 0;
    // Playing, or waiting to go on playing.
    virtual bool isPlaying() const = 0;

signals:
    // At most once per player; never when the duration cannot be read.
    void durationLoaded(double seconds);
};
