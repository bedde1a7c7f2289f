#pragma once

#include "platform/PathForTextReaders.h"
#include "workspace/ReviewMediaPlaying.h"

#include <QAudioOutput>
#include <QMediaPlayer>
#include <QString>

#include <memory>
#include <optional>

// The review player on the desktop's media framework: one QMediaPlayer for one file, its sound going to the
// default audio output.
//
// The framework drops a position asked for before the media can be positioned, and reports positions of its
// own while it loads and right after a seek; this player keeps the asked-for position until the media can be
// positioned and answers "cannot tell" meanwhile, so the controller never shows a position it did not ask for.
//
// The framework's first use builds its plugin registry, seconds on a machine that never ran it, and each of its
// plugins is loaded when first used: the framework is started on a worker when the application starts, loading
// the plugins a player and its sound output are made of, and a player asked for before that is done makes its
// QMediaPlayer once it is, keeping what it was asked meanwhile.
class ReviewMediaPlayer final : public ReviewMediaPlaying {
    Q_OBJECT

public:
    explicit ReviewMediaPlayer(const QString &filePath, QObject *parent = nullptr);
    ~ReviewMediaPlayer() override;

    // Makes a new player for every load.
    static ReviewMediaPlayerFactory factory();
    // Starts the media framework on a worker, once; later calls do nothing.
    static void prepareFramework();
    // Whether the framework is ready, so that a player made now plays at once.
    static bool isFrameworkReady();

    void play() override;
    void pause() override;
    void seek(double seconds) override;
    double currentSeconds() const override;
    bool isPlaying() const override;

private:
    void makeFrameworkPlayer(const QString &filePath);
    void positionWhenSeekable();
    void reportDuration(qint64 milliseconds);
    bool hasLoadedMedia() const;

    // Outlives the player, which reads the file through it.
    std::optional<PathForTextReaders> m_readablePath;
    // Made once the framework is ready.
    std::unique_ptr<QAudioOutput> m_audioOutput;
    std::unique_ptr<QMediaPlayer> m_player;
    // Asked to play before the framework was ready.
    bool m_playsWhenMade = false;
    // A position asked for that waits until the media can be positioned.
    std::optional<qint64> m_pendingPosition;
    // A position asked for that the framework has not confirmed yet.
    bool m_isSeeking = false;
    bool m_hasReportedDuration = false;
};
