/*
 * Keeps the chosen model and language in the settings and puts the model file they call for in
 * place. The work is split so that the slow part needs no provisioner: prepareConfiguration stores
 * the choice and returns a pending value, complete finds or downloads the model with what that
 * value carries, and finishConfiguration saves the outcome. They have to run in that order, as
 * each needs what the one before returned.
 */
#include "services/WhisperProvisioner.h"

#include "models/TranscriptionError.h"
#include "platform/FileContents.h"
#include "platform/NativePath.h"
#include "services/WhisperSettingsStore.h"

#include <QDir>
#include <QFile>
#include <QSettings>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

constexpr auto languageKey = WhisperResourceResolver::selectedLanguageKey;
constexpr auto modelKey = WhisperResourceResolver::selectedModelKey;

bool needsMultilingualModel(TranscriptionLanguage language)
{
    // The English model serves as the test: a language it does not support needs the multilingual
    // one.
    return !supports(WhisperModel::fastEnglish, language);
}

// Whisper model files start with the ggml file magic 0x67676d6c, written little-endian. An error page or a
// login form served with a good status does not.
bool startsWithModelMagic(const QString &path)
{
    QFile file(path);
    // Lowest byte first, the magic is 6c 6d 67 67, which reads "lmgg". A file that cannot be
    // opened or is shorter than four bytes fails as well.
    return file.open(QIODevice::ReadOnly) && file.read(4) == QByteArrayLiteral("lmgg");
}

} // namespace

// Only the address of the settings store is kept, so the store must outlive this object.
WhisperProvisioner::WhisperProvisioner(WhisperResourceResolver resolver, WhisperSettingsStore &settingsStore,
                                       std::shared_ptr<WhisperModelDownloading> downloader)
    : m_resolver(std::move(resolver))
    , m_settingsStore(&settingsStore)
    , m_downloader(std::move(downloader))
{
}

WhisperModel WhisperProvisioner::selectedModel() const
{
    return WhisperResourceResolver::selectedModel(m_settingsStore->settings());
}

QString WhisperProvisioner::settingsFileName() const
{
    return m_settingsStore->settings().fileName();
}

TranscriptionLanguage WhisperProvisioner::selectedLanguage() const
{
    return fromStoredName<TranscriptionLanguage>(m_settingsStore->settings().value(languageKey).toString())
        .value_or(TranscriptionLanguage::english);
}

void WhisperProvisioner::selectModel(WhisperModel model)
{
    // A model that does not support the stored language is dropped silently, and the settings stay
    // as they were.
    if (!supports(model, selectedLanguage()))
        return;
    m_settingsStore->settings().setValue(modelKey, toStoredName(model));
    // The choice is already stored, but a configuration is saved only when both files are found,
    // so it does not point to a missing tool or model.
    const std::optional<QString> executable = m_resolver.bundledExecutableURL();
    const std::optional<QString> modelFile = m_resolver.installedModelURL(model);
    if (executable && modelFile)
        m_settingsStore->save(WhisperResourceResolver::bundledConfiguration(*executable, *modelFile, model));
}

void WhisperProvisioner::selectLanguage(TranscriptionLanguage language)
{
    // Stored first because selectModel checks against the stored language; in the other order it
    // would judge the model by the old one. Going back to English leaves the model as it is.
    m_settingsStore->settings().setValue(languageKey, toStoredName(language));
    if (needsMultilingualModel(language))
        selectModel(WhisperModel::multilingualQuality);
}

std::set<WhisperModel> WhisperProvisioner::installedModels() const
{
    std::set<WhisperModel> installed;
    for (WhisperModel model : allCases<WhisperModel>()) {
        if (m_resolver.installedModelURL(model))
            installed.insert(model);
    }
    return installed;
}

Result<PendingWhisperConfiguration> WhisperProvisioner::prepareConfiguration(
    WhisperModel model, std::optional<TranscriptionLanguage> language)
{
    const TranscriptionLanguage effectiveLanguage = language.value_or(selectedLanguage());
    // The language outranks the requested model, and the model that results is the one stored. A
    // language passed in is used here but not stored.
    const WhisperModel effectiveModel =
        needsMultilingualModel(effectiveLanguage) ? WhisperModel::multilingualQuality : model;
    m_settingsStore->settings().setValue(modelKey, toStoredName(effectiveModel));

    PendingWhisperConfiguration pending;
    pending.m_model = effectiveModel;
    pending.m_downloader = m_downloader;
    if (const std::optional<QString> executable = m_resolver.bundledExecutableURL()) {
        // m_resolved stays empty on this path, which is what makes complete look for the model
        // file.
        pending.m_bundledExecutable = *executable;
        return pending;
    }
    // Without a tool of our own nothing is downloaded: a model alone would not make transcription work.
    pending.m_resolved = m_resolver.resolve(effectiveModel);
    if (!pending.m_resolved)
        return std::unexpected(whisperNotConfiguredError(m_resolver.missingConfigurationReason(effectiveModel)));
    return pending;
}

void WhisperProvisioner::finishConfiguration(const PendingWhisperConfiguration &pending,
                                             const WhisperCommandConfiguration &configuration)
{
    if (pending.savesConfiguration())
        m_settingsStore->save(configuration);
}

Result<WhisperCommandConfiguration> PendingWhisperConfiguration::complete(
    std::stop_token stopToken, const WhisperModelDownloadProgressHandler &progress) const
{
    if (m_resolved)
        return *m_resolved;
    // Looked up again at this point, so a model installed since the preparation is used without a
    // download.
    if (const std::optional<QString> installed = WhisperResourceResolver::installedModelURL(m_model))
        return WhisperResourceResolver::bundledConfiguration(m_bundledExecutable, *installed, m_model);

    const QString folder = WhisperResourceResolver::modelDirectoryURL();
    const QString destination = QDir(folder).filePath(fileName(m_model));
    if (VoidResult created = ensureFolder(folder); !created)
        return std::unexpected(created.error());

    // Downloading into the destination's own folder keeps both paths on one file system; rename
    // fails across two.
    const Result<QString> downloaded = m_downloader->download(m_model, folder, stopToken, progress);
    if (!downloaded)
        return std::unexpected(downloaded.error());
    if (!startsWithModelMagic(*downloaded)) {
        // The download belongs to this function now, so each failure from here on has to remove
        // it.
        QFile::remove(*downloaded);
        return std::unexpected(Error::from(WhisperModelDownloadError::invalidResponse));
    }
    // rename(2) replaces whatever is at the destination in one step: there is never a moment without a file
    // or with half of one.
    if (std::rename(nativePath(*downloaded).constData(), nativePath(destination).constData()) != 0) {
        // Saved at once, because the removal makes system calls that may overwrite errno before
        // the message is built.
        const int renameError = errno;
        QFile::remove(*downloaded);
        return std::unexpected(Error::fileSystem(QStringLiteral("The model could not be installed at “%1”: %2")
                                                     .arg(destination, QString::fromLocal8Bit(std::strerror(renameError)))));
    }
    return WhisperResourceResolver::bundledConfiguration(m_bundledExecutable, destination, m_model);
}
