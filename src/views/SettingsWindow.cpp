#include "SettingsWindow.h"

#include <QVBoxLayout>

SettingsWindow::SettingsWindow(RecordingWorkspaceViewModel &viewModel, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_viewModel(viewModel)
{
    setWindowTitle(QStringLiteral("Settings"));
    setAttribute(Qt::WA_QuitOnClose, false);
    new QVBoxLayout(this);
    resize(560, 480);
}
