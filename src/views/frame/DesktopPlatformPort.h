#pragma once

#include "workspace/WorkspacePlatformPort.h"

#include <QDBusConnection>
#include <QPointer>
#include <QWidget>

// The workspace's view of the Linux desktop: the desktop's file choosers, a small menu in place of a share
// sheet, and the file manager over its D-Bus interface. Choosers and questions are modal to the window they are
// given.
class DesktopPlatformPort final : public WorkspacePlatformPort {
public:
    explicit DesktopPlatformPort(QDBusConnection bus = QDBusConnection::sessionBus());

    // The window choosers and menus belong to; none until the main window exists.
    void setWindow(QWidget *window) { m_window = window; }

    std::optional<QString> chooseFolder(const Chooser &chooser) override;
    std::optional<QString> chooseFile(const MediaChooser &chooser) override;
    std::optional<QString> chooseSaveLocation(const SaveChooser &chooser) override;
    void presentShareMenu(const QString &filePath) override;
    void revealInFileManager(const QString &filePath) override;
    void open(const QString &path) override;
    UnsavedChangesAnswer askAboutUnsavedChanges(const UnsavedChangesQuestion &question) override;

private:
    QPointer<QWidget> m_window;
    QDBusConnection m_bus;
};
