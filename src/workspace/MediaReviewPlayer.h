#pragma once

#include "platform/PathForTextReaders.h"
#include "workspace/ReviewMediaPlayer.h"

#include <QAudioOutput>
#include <QMediaPlayer>
#include <QString>

#include <optional>

// The review player on the desktop's media framework: one QMediaPlayer for one file, its sound going to the
// default audio output.
//
// The framework drops a position asked for before the media can be positioned, and reports positions of its
// own while it loads and right after a seek; this player keeps the asked-for position until the media can be
// positioned and answers "cannot tell" meanwhile, so the controller never shows a position it did not ask for.
class MediaReviewPlayer final : public ReviewMediaPlayer {
    Q_OBJECT

public:
    explicit MediaReviewPlayer(const QString &filePath, QObject *parent = nullptr);

    // Makes a new player for every load.
    static ReviewMediaPlayerFactory factory();

    void play() override;
    void pause() override;
    void seek(double seconds) override;
    double currentSeconds() const override;
    bool isPlaying() const override;

private:
    void positionWhenSeekable();
    void reportDuration(qint64 milliseconds);
    bool hasLoadedMedia() const;

    // Outlives the player, which reads the file through it.
    std::optional<PathForTextReaders> m_readablePath;
    QAudioOutput m_audioOutput;
    QMediaPlayer m_player;
    // A position asked for that waits until the media can be positioned.
    std::optional<qint64> m_pendingPosition;
    // A position asked for that the framework has not confirmed yet.
    bool m_isSeeking = false;
    bool m_hasReportedDuration = false;
};
