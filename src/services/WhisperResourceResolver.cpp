/*
 * Builds whisper configurations by probing the disk on each call, in a fixed order of preference:
 * the saved set-up, the tool among the resources, then a local tool. `resolve` follows that order
 * for a tool together with a model, while `toolConfiguration` follows it for the tool alone and
 * `missingConfigurationReason` turns the outcome into text. Candidate lists are plain paths; a
 * path becomes an answer only once `isExecutableFile` or `exists` has accepted it. The choice of
 * model and the saved configuration are read through the settings store, so the members that need
 * them belong on its thread.
 */
#include "services/WhisperResourceResolver.h"

#include "platform/ApplicationSupport.h"
#include "platform/FileIdentity.h"
#include "services/WhisperSettingsStore.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include <algorithm>

namespace {

// Both tests are needed: a folder usually carries the execute permission too, and only `isFile`
// rules it out. An empty path, as in a configuration that was never saved, is no file and gives
// false.
bool isExecutableFile(const QString &path)
{
    const QFileInfo file(path);
    return file.isFile() && file.isExecutable();
}

// An empty path stands for "no model file" and is answered here, before `pathExists` is asked.
bool exists(const QString &path)
{
    return !path.isEmpty() && pathExists(path);
}

// Gives "x.bin" for "/a/b/x.bin"; models are identified by this name, never by their folder.
QString lastPathComponent(const QString &path)
{
    return QFileInfo(path).fileName();
}

// Every local tool runs with the local library and backend folders.
WhisperCommandConfiguration localToolConfiguration(const QString &executable, const QString &modelPath,
                                                   std::optional<WhisperModel> model)
{
    // `toolConfiguration` passes no model and an empty model path, so a result of this function is
    // not always ready to run.
    return {
        .executablePath = executable,
        .modelPath = modelPath,
        .libraryDirectoryPath = WhisperResourceResolver::localLibraryDirectoryPath(),
        .backendDirectoryPath = WhisperResourceResolver::localBackendDirectoryPath(),
        .model = model,
    };
}

} // namespace

// Nothing is looked up here, so a resolver can be made before any tool is installed. The store is
// kept as a pointer, which leaves the resolver copyable and assignable; copies share the one
// store.
WhisperResourceResolver::WhisperResourceResolver(WhisperSettingsStore &settingsStore, QString resourceFolder,
                                                 QStringList localExecutableCandidates,
                                                 QStringList localModelCandidates)
    : m_settingsStore(&settingsStore)
    , m_resourceFolder(std::move(resourceFolder))
    , m_localExecutableCandidates(std::move(localExecutableCandidates))
    , m_localModelCandidates(std::move(localModelCandidates))
{
}

QStringList WhisperResourceResolver::defaultLocalExecutableCandidates()
{
    // The name outranks the folder: with /usr/bin/whisper-cli and /usr/local/bin/whisper-cpp both
    // installed, the first of these is used.
    return {
        QStringLiteral("/usr/local/bin/whisper-cli"),
        QStringLiteral("/usr/bin/whisper-cli"),
        QStringLiteral("/usr/local/bin/whisper-cpp"),
        QStringLiteral("/usr/bin/whisper-cpp"),
    };
}

QStringList WhisperResourceResolver::defaultLocalModelCandidates()
{
    // Place by place, both models at each.
    const QStringList english = modelCandidateURLs(WhisperModel::fastEnglish);
    const QStringList multilingual = modelCandidateURLs(WhisperModel::multilingualQuality);
    QStringList candidates;
    // Both lists are indexed by the size of the English one, so they must be equally long. With
    // three places each, the result is English 0, multilingual 0, English 1, multilingual 1,
    // English 2, multilingual 2, which keeps the order of places for either model when
    // `localModelCandidates` filters it.
    for (qsizetype place = 0; place < english.size(); ++place)
        candidates << english[place] << multilingual[place];
    return candidates;
}

QString WhisperResourceResolver::localLibraryDirectoryPath()
{
    return QStringLiteral("/usr/local/lib");
}

QString WhisperResourceResolver::localBackendDirectoryPath()
{
    return QStringLiteral("/usr/local/lib/ggml");
}

QString WhisperResourceResolver::applicationSupportURL()
{
    return applicationSupportFolder();
}

QString WhisperResourceResolver::modelDirectoryURL()
{
    return QDir(applicationSupportURL()).filePath(QStringLiteral("Models"));
}

QStringList WhisperResourceResolver::modelCandidateURLs(WhisperModel model)
{
    const QDir home(homeFolder());
    // The order is the preference, since `installedModelURL` stops at the first hit. Every model
    // must give the same number of places, because `defaultLocalModelCandidates` pairs two of
    // these lists by position.
    return {
        QDir(modelDirectoryURL()).filePath(fileName(model)),
        QDir(legacyModelDirectoryURL()).filePath(legacyFileName(model)),
        home.filePath(QStringLiteral(".cache/whisper/") + legacyFileName(model)),
    };
}

QString WhisperResourceResolver::legacyModelDirectoryURL()
{
    return QDir(homeFolder()).filePath(QStringLiteral("Library/Application Support/Quorvane/Models"));
}

WhisperModel WhisperResourceResolver::selectedModel(const QSettings &settings)
{
    const std::optional<TranscriptionLanguage> language =
        fromStoredName<TranscriptionLanguage>(settings.value(selectedLanguageKey).toString());
    // The language outranks the stored model: a stored fastEnglish is overridden for the answer
    // but stays in the settings. A missing or unrecognised language has no value, skips this test
    // and leaves the decision to the stored model.
    if (language && !supports(WhisperModel::fastEnglish, *language))
        return WhisperModel::multilingualQuality;
    return fromStoredName<WhisperModel>(settings.value(selectedModelKey).toString()).value_or(WhisperModel::fastEnglish);
}

std::optional<QString> WhisperResourceResolver::installedModelURL(WhisperModel model)
{
    for (const QString &candidate : modelCandidateURLs(model)) {
        if (exists(candidate))
            return candidate;
    }
    return std::nullopt;
}

// The paths are joined without being checked, so the one list serves both the search in
// `bundledExecutableURL` and the message that names every place searched.
QStringList WhisperResourceResolver::bundledExecutableCandidateURLs() const
{
    const QDir resources(m_resourceFolder);
    QStringList candidates;
    for (const char *resource : {"Whisper/bin/whisper-cli", "Whisper/whisper-cli", "Whisper/main"})
        candidates.append(resources.filePath(QString::fromLatin1(resource)));
    return candidates;
}

std::optional<QString> WhisperResourceResolver::bundledExecutableURL() const
{
    // A resource that is there but cannot be run is passed over for the next one.
    const QStringList candidates = bundledExecutableCandidateURLs();
    // The iterator points into `candidates`, so the list has to be a named local that lives until
    // the path is copied out below; a search on the temporary list would leave nothing valid to
    // return.
    const auto executable = std::ranges::find_if(candidates, isExecutableFile);
    if (executable == candidates.end())
        return std::nullopt;
    return *executable;
}

QStringList WhisperResourceResolver::executableCandidateURLs() const
{
    return bundledExecutableCandidateURLs() + m_localExecutableCandidates;
}

std::optional<WhisperCommandConfiguration> WhisperResourceResolver::toolConfiguration() const
{
    WhisperCommandConfiguration saved = m_settingsStore->load();
    // Only the tool is tested, unlike in `isUsable`: a saved set-up whose model file is gone still
    // tells which tool would run.
    if (isExecutableFile(saved.executablePath)) {
        // The library and backend folders stay as saved, because they belong to the tool; only
        // what concerns the model is removed.
        saved.modelPath.clear();
        saved.model.reset();
        return saved;
    }
    if (const std::optional<QString> bundled = bundledExecutableURL()) {
        // `bundledConfiguration` demands a model, so fastEnglish merely fills the place and is
        // taken out again on the next line.
        WhisperCommandConfiguration configuration = bundledConfiguration(*bundled, QString(), WhisperModel::fastEnglish);
        configuration.model.reset();
        return configuration;
    }
    const auto local = std::ranges::find_if(m_localExecutableCandidates, isExecutableFile);
    if (local == m_localExecutableCandidates.end())
        return std::nullopt;
    return localToolConfiguration(*local, QString(), std::nullopt);
}

QString WhisperResourceResolver::setUpGuidance() const
{
    // Installed as share/doc/quorvane beside share/quorvane; a build that was never installed has none.
    const QString installed =
        QDir::cleanPath(QDir(m_resourceFolder).filePath(QStringLiteral("../doc/quorvane/README.md")));
    // A resource folder /usr/share/quorvane gives /usr/share/doc/quorvane/README.md. Cleaning the
    // path works on its text alone; the disk is first asked here, and the path is named only when
    // the file is there.
    const QString readme = QFileInfo(installed).isFile() ? QStringLiteral("The section “The whisper tool” of ") + installed
                                                         : QStringLiteral("The section “The whisper tool” of Quorvane's README");
    return readme + QStringLiteral(" says how to set it up.");
}

QString WhisperResourceResolver::missingConfigurationReason(WhisperModel model) const
{
    const QString readme = setUpGuidance();
    const std::optional<WhisperCommandConfiguration> tool = toolConfiguration();
    // Without any tool the model does not matter yet, so the message lists tool places only.
    if (!tool)
        return QStringLiteral("No whisper-cli was found. It was looked for at: %1. ")
                   .arg(executableCandidateURLs().join(QStringLiteral(", ")))
            + readme;
    // The application's own tool takes its model from our three places, a local tool from the local ones.
    const QStringList places =
        bundledExecutableURL() ? modelCandidateURLs(model) : localModelCandidates(model);
    // The three texts are given to one `arg` call, which fills them in a single pass. With chained
    // calls, a "%2" inside a path would be taken for a placeholder.
    return QStringLiteral("whisper-cli is at %1, but no file of the %2 model was found. It was looked for at: %3. ")
               .arg(tool->executablePath, title(model), places.join(QStringLiteral(", ")))
        + readme;
}

WhisperCommandConfiguration WhisperResourceResolver::bundledConfiguration(const QString &executableURL,
                                                                          const QString &modelURL, WhisperModel model)
{
    // For /res/Whisper/bin/whisper-cli the tool folder is /res/Whisper/bin and the folder above it
    // /res/Whisper, so the libraries are expected in /res/Whisper/lib. The answer depends on the
    // depth of the tool: for /res/Whisper/whisper-cli it is /res/lib.
    const QString toolFolder = QFileInfo(executableURL).absolutePath();
    const QDir above(QFileInfo(toolFolder).absolutePath());
    return {
        .executablePath = executableURL,
        .modelPath = modelURL,
        .libraryDirectoryPath = above.filePath(QStringLiteral("lib")),
        .backendDirectoryPath = above.filePath(QStringLiteral("libexec")),
        .model = model,
    };
}

std::optional<WhisperCommandConfiguration> WhisperResourceResolver::bundledConfiguration(WhisperModel model) const
{
    // Tool and model file are both required. When either is lacking the answer is none, not a
    // half-filled configuration, and `resolve` goes on to the local tool.
    const std::optional<QString> executable = bundledExecutableURL();
    if (!executable)
        return std::nullopt;
    const std::optional<QString> modelFile = installedModelURL(model);
    if (!modelFile)
        return std::nullopt;
    return bundledConfiguration(*executable, *modelFile, model);
}

bool WhisperResourceResolver::isUsable(const WhisperCommandConfiguration &configuration)
{
    // The library and backend folders are left to the tool: a missing one shows when it runs.
    return isExecutableFile(configuration.executablePath) && exists(configuration.modelPath);
}

QStringList WhisperResourceResolver::localModelCandidates(WhisperModel model) const
{
    QStringList modelPaths;
    for (const QString &candidate : m_localModelCandidates) {
        // Filtering keeps the list's order, so the first path left is still the preferred place.
        // From the six default entries, each of the two models keeps its three.
        if (identifyWhisperModel(lastPathComponent(candidate)) == model)
            modelPaths.append(candidate);
    }
    return modelPaths;
}

std::optional<WhisperCommandConfiguration> WhisperResourceResolver::localConfiguration(WhisperModel model) const
{
    const QStringList modelPaths = localModelCandidates(model);
    const auto executable = std::ranges::find_if(m_localExecutableCandidates, isExecutableFile);
    if (executable == m_localExecutableCandidates.end())
        return std::nullopt;

    // Only the first tool found is offered; a later one is not tried when the first has no model.
    for (const QString &modelPath : modelPaths) {
        if (exists(modelPath))
            return localToolConfiguration(*executable, modelPath, model);
    }
    return std::nullopt;
}

std::optional<WhisperCommandConfiguration> WhisperResourceResolver::resolve(std::optional<WhisperModel> model) const
{
    // The argument of `value_or` is evaluated even when a model is given, so every call reads the
    // settings, whichever way it is made.
    const WhisperModel effective = model.value_or(selectedModel(m_settingsStore->settings()));

    const WhisperCommandConfiguration saved = m_settingsStore->load();
    if (isUsable(saved)) {
        // A saved set-up for another model is passed over even though it would run: with
        // multilingualQuality saved and fastEnglish in effect, the search goes on below. When no
        // model was saved with it, the file name decides.
        const std::optional<WhisperModel> savedModel =
            saved.model ? saved.model : identifyWhisperModel(lastPathComponent(saved.modelPath));
        // Returned exactly as saved: an older configuration without its model keeps lacking it.
        if (savedModel == effective)
            return saved;
    }
    if (std::optional<WhisperCommandConfiguration> bundled = bundledConfiguration(effective))
        return bundled;
    // The last resort; an empty answer here is the case `missingConfigurationReason` puts into
    // words.
    return localConfiguration(effective);
}
