#pragma once

#include "workspace/ReviewMediaPlaying.h"

#include <QList>
#include <QPointer>
#include <QString>

#include <cmath>
#include <limits>

// A player that plays nothing: it remembers what it was asked and reports what the test sets.
class FakeReviewMediaPlayer : public ReviewMediaPlaying {
    Q_OBJECT

public:
    explicit FakeReviewMediaPlayer(QString filePath)
        : filePath(std::move(filePath))
    {
    }

    void play() override { playing = true; }
    void pause() override { playing = false; }
    void seek(double seconds) override { seeks.append(seconds); }
    double currentSeconds() const override { return current; }
    bool isPlaying() const override { return playing; }

    void reportDuration(double seconds) { emit durationLoaded(seconds); }

    QString filePath;
    QList<double> seeks;
    double current = std::numeric_limits<double>::quiet_NaN();
    bool playing = false;
};

// Makes fake players and keeps a weak handle on each, in the order they were made.
class FakeReviewMediaPlayers {
public:
    ReviewMediaPlayerFactory factory();
    // The player of the latest load; null when it was released.
    FakeReviewMediaPlayer *latest() const { return made.isEmpty() ? nullptr : made.last().data(); }

    QList<QPointer<FakeReviewMediaPlayer>> made;
};
