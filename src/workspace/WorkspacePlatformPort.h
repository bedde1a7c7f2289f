#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// What the workspace asks of the desktop around it: choosers, the hand-on menu for an exported file, the file
// manager, and the question about changes that could not be written. The window provides the real one; tests
// answer on their own.
class WorkspacePlatformPort {
public:
    struct Chooser {
        QString title;
        // A line that tells what to choose, where the chooser has room for it.
        QString message;
        QString acceptLabel;
        // Absent: the chooser's own default.
        std::optional<QString> startFolder;
    };

    struct MediaChooser {
        Chooser chooser;
        // File name patterns offered, such as "*.m4a".
        QStringList nameFilters;
    };

    struct SaveChooser {
        QString proposedFileName;
        // The kind of file saved and its pattern, such as "Markdown (*.md)".
        QString nameFilter;
        QString startFolder;
    };

    // What to do with changes that could not be written, before leaving what they belong to.
    enum class UnsavedChangesAnswer { tryAgain, discard, stay };
    struct UnsavedChangesQuestion {
        QString title;
        // What could not be written, and why.
        QString message;
        // The button that lets go of the changes and leaves, which says where to.
        QString discardLabel;
    };

    virtual ~WorkspacePlatformPort() = default;

    // Modal. The chosen path, or none when the user cancelled.
    virtual std::optional<QString> chooseFolder(const Chooser &chooser) = 0;
    virtual std::optional<QString> chooseFile(const MediaChooser &chooser) = 0;
    // Proposes the file name in the start folder; asks before replacing a file.
    virtual std::optional<QString> chooseSaveLocation(const SaveChooser &chooser) = 0;
    // The ways the desktop offers to hand on a file: open it, show it in the file manager, copy it.
    virtual void presentShareMenu(const QString &filePath) = 0;
    // Shows the file selected in the file manager, or opens the folder that holds it where no file manager
    // answers.
    virtual void revealInFileManager(const QString &filePath) = 0;
    // Opens a file or folder with the desktop's default application.
    virtual void open(const QString &path) = 0;
    // Modal. Dismissing the question stays.
    virtual UnsavedChangesAnswer askAboutUnsavedChanges(const UnsavedChangesQuestion &question) = 0;
};
