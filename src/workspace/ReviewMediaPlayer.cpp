#include "workspace/ReviewMediaPlayer.h"

#include "models/PlaybackTime.h"

#include <QCoreApplication>
#include <QFuture>
#include <QFutureWatcher>
#include <QThreadPool>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

#include <dlfcn.h>

#include <limits>
#include <utility>

namespace {

// Started by `prepareFramework`, and by the first player when nothing started it.
QFuture<void> &frameworkStart()
{
    static QFuture<void> started;
    return started;
}

// The framework's calls used here, looked up in the library the backend loads.
template <typename Function>
Function frameworkCall(void *library, const char *name)
{
    return reinterpret_cast<Function>(::dlsym(library, name));
}

// Makes and drops the elements the backend builds a player and its sound output from, and loads the plugins
// that list the sound devices: each plugin is loaded from disk the first time one of its parts is used, a
// stall of tens of milliseconds each, and once loaded it stays for the life of the process.
void loadPlayerPlugins(void *library)
{
    using ElementMaker = void *(*)(const char *, const char *);
    using Unref = void (*)(void *);
    using ProviderLister = void *(*)(int);
    using FeatureLoader = void *(*)(void *);
    using FeatureListFree = void (*)(void *);
    using FactoryLister = void *(*)(quint64, int);
    const auto makeElement = frameworkCall<ElementMaker>(library, "gst_element_factory_make");
    const auto unref = frameworkCall<Unref>(library, "gst_object_unref");
    const auto listProviders =
        frameworkCall<ProviderLister>(library, "gst_device_provider_factory_list_get_device_providers");
    const auto loadFeature = frameworkCall<FeatureLoader>(library, "gst_plugin_feature_load");
    const auto freeFeatures = frameworkCall<FeatureListFree>(library, "gst_plugin_feature_list_free");
    const auto listFactories = frameworkCall<FactoryLister>(library, "gst_element_factory_list_get_elements");
    if (makeElement && unref) {
        for (const char *element : {"playbin", "uridecodebin", "decodebin", "input-selector", "queue", "identity",
                                    "audioconvert", "audioresample", "volume", "autoaudiosink", "pulsesink",
                                    "fakesink", "typefind"}) {
            if (void *made = makeElement(element, nullptr))
                unref(made);
        }
    }
    if (!loadFeature || !unref || !freeFeatures)
        return;
    // The GList of the framework: its data, then the next link.
    struct Link {
        void *data;
        Link *next;
        Link *previous;
    };
    const auto loadAll = [&](void *features) {
        for (const Link *link = static_cast<const Link *>(features); link; link = link->next) {
            if (void *loaded = loadFeature(link->data))
                unref(loaded);
        }
        freeFeatures(features);
    };
    // The sound device monitor starts every device provider; the automatic sound output tries the audio sinks in
    // turn until one opens.
    if (listProviders)
        loadAll(listProviders(0));
    constexpr quint64 sinks = quint64(1) << 2;
    constexpr quint64 audio = quint64(1) << 50;
    constexpr int marginalRank = 64;
    if (listFactories)
        loadAll(listFactories(sinks | audio, marginalRank));
}

// The desktop's media framework as Qt's multimedia backend uses it. Its initialization builds the plugin registry
// when there is none, and is safe to run on any thread; once done, the backend's own call returns at once.
void startMediaFramework()
{
    using Initializer = void (*)(int *, char ***);
    void *library = ::dlopen("libgstreamer-1.0.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!library)
        return;
    const auto initialize = frameworkCall<Initializer>(library, "gst_init");
    if (!initialize)
        return;
    initialize(nullptr, nullptr);
    loadPlayerPlugins(library);
    // Left loaded: the backend uses the same library for the life of the process.
}

} // namespace

void ReviewMediaPlayer::prepareFramework()
{
    QFuture<void> &started = frameworkStart();
    if (started.isValid())
        return;
    // A thread of its own: building the registry takes seconds, which would keep one of the few workers that
    // the user's work runs on.
    static QThreadPool *const framework = new QThreadPool;
    started = QtConcurrent::run(framework, startMediaFramework);
    // A process that ends while the framework still loads its plugins would unload what that thread runs in.
    qAddPostRoutine([] { frameworkStart().waitForFinished(); });
}

bool ReviewMediaPlayer::isFrameworkReady()
{
    return frameworkStart().isValid() && frameworkStart().isFinished();
}

ReviewMediaPlayer::ReviewMediaPlayer(const QString &filePath, QObject *parent)
    : ReviewMediaPlaying(parent)
{
    // The framework opens the file by a name it decodes as text, which a name that is not UTF-8 does not survive.
    if (Result<PathForTextReaders> readable = PathForTextReaders::of(filePath))
        m_readablePath.emplace(std::move(*readable));
    const QString path = m_readablePath ? m_readablePath->path() : filePath;
    prepareFramework();
    if (isFrameworkReady()) {
        makeFrameworkPlayer(path);
        return;
    }
    // A watcher of its own: a future runs only one continuation, and several players may wait.
    auto *ready = new QFutureWatcher<void>(this);
    connect(ready, &QFutureWatcher<void>::finished, this, [this, ready, path] {
        ready->deleteLater();
        makeFrameworkPlayer(path);
    });
    ready->setFuture(frameworkStart());
}

ReviewMediaPlayer::~ReviewMediaPlayer() = default;

void ReviewMediaPlayer::makeFrameworkPlayer(const QString &path)
{
    m_audioOutput = std::make_unique<QAudioOutput>();
    m_player = std::make_unique<QMediaPlayer>();
    m_player->setAudioOutput(m_audioOutput.get());
    connect(m_player.get(), &QMediaPlayer::seekableChanged, this, &ReviewMediaPlayer::positionWhenSeekable);
    connect(m_player.get(), &QMediaPlayer::durationChanged, this, &ReviewMediaPlayer::reportDuration);
    // A seek is over once the framework reports a position, or once the media's state moved on without one
    // (it ended, or turned out unplayable).
    connect(m_player.get(), &QMediaPlayer::positionChanged, this, [this] { m_isSeeking = false; });
    connect(m_player.get(), &QMediaPlayer::mediaStatusChanged, this, [this] { m_isSeeking = false; });
    m_player->setSource(QUrl::fromLocalFile(path));
    if (m_playsWhenMade)
        m_player->play();
}

ReviewMediaPlayerFactory ReviewMediaPlayer::factory()
{
    return [](const QString &filePath) { return std::make_unique<ReviewMediaPlayer>(filePath); };
}

void ReviewMediaPlayer::play()
{
    if (!m_player) {
        m_playsWhenMade = true;
        return;
    }
    m_player->play();
}

void ReviewMediaPlayer::pause()
{
    m_playsWhenMade = false;
    if (m_player)
        m_player->pause();
}

void ReviewMediaPlayer::seek(double seconds)
{
    m_pendingPosition = playableMilliseconds(seconds);
    positionWhenSeekable();
}

double ReviewMediaPlayer::currentSeconds() const
{
    if (!hasLoadedMedia() || m_pendingPosition || m_isSeeking)
        return std::numeric_limits<double>::quiet_NaN();
    return static_cast<double>(m_player->position()) / 1000.0;
}

bool ReviewMediaPlayer::isPlaying() const
{
    // Nothing plays before the framework is ready; a play asked for meanwhile starts once it is.
    if (!m_player)
        return false;
    // The framework stays in its playing state for a file it cannot play.
    return m_player->playbackState() == QMediaPlayer::PlayingState
        && m_player->mediaStatus() != QMediaPlayer::InvalidMedia;
}

void ReviewMediaPlayer::positionWhenSeekable()
{
    if (!m_pendingPosition || !m_player || !m_player->isSeekable())
        return;
    const qint64 position = *std::exchange(m_pendingPosition, std::nullopt);
    // The framework reports nothing for a seek to where it already is.
    if (position == m_player->position())
        return;
    m_isSeeking = true;
    m_player->setPosition(position);
}

void ReviewMediaPlayer::reportDuration(qint64 milliseconds)
{
    // The framework may refine the duration as it reads on; the first known value is this file's.
    if (m_hasReportedDuration || milliseconds <= 0)
        return;
    m_hasReportedDuration = true;
    emit durationLoaded(static_cast<double>(milliseconds) / 1000.0);
}

bool ReviewMediaPlayer::hasLoadedMedia() const
{
    if (!m_player)
        return false;
    switch (m_player->mediaStatus()) {
    case QMediaPlayer::LoadedMedia:
    case QMediaPlayer::BufferingMedia:
    case QMediaPlayer::BufferedMedia:
    case QMediaPlayer::StalledMedia:
    case QMediaPlayer::EndOfMedia:
        return true;
    case QMediaPlayer::NoMedia:
    case QMediaPlayer::LoadingMedia:
    case QMediaPlayer::InvalidMedia:
        return false;
    }
    return false;
}
