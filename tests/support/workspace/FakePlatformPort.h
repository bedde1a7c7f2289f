#pragma once

#include "workspace/WorkspacePlatformPort.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// Answers the choosers and questions with what the test queued (cancelling, or staying, when nothing is queued) and
// records every request.
class FakePlatformPort : public WorkspacePlatformPort {
public:
    std::optional<QString> chooseFolder(const Chooser &chooser) override;
    std::optional<QString> chooseFile(const MediaChooser &chooser) override;
    std::optional<QString> chooseSaveLocation(const SaveChooser &chooser) override;
    void presentShareMenu(const QString &filePath) override { sharedFiles.append(filePath); }
    void revealInFileManager(const QString &filePath) override { revealedFiles.append(filePath); }
    void open(const QString &path) override { openedPaths.append(path); }
    UnsavedChangesAnswer askAboutUnsavedChanges(const UnsavedChangesQuestion &question) override;

    QList<std::optional<QString>> folderAnswers;
    QList<std::optional<QString>> fileAnswers;
    QList<std::optional<QString>> saveAnswers;
    QList<UnsavedChangesAnswer> unsavedChangesAnswers;
    // Runs while the question is up, before it is answered: what the user does meanwhile.
    std::function<void()> whileAskedAboutUnsavedChanges;

    QList<Chooser> folderChoosers;
    QList<MediaChooser> fileChoosers;
    QList<SaveChooser> saveChoosers;
    // The file name each save chooser proposed.
    QStringList proposedSaveNames() const;
    QList<UnsavedChangesQuestion> unsavedChangesQuestions;
    QStringList sharedFiles;
    QStringList revealedFiles;
    QStringList openedPaths;
};
