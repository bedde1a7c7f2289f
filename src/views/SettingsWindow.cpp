/*
 * Puts three settings panes on the same view model into tabs, each wrapped in its own scroll area.
 */
#include "SettingsWindow.h"

#include "AutoTranscriptionQueueSettingsPane.h"
#include "LanguageAndModelSettingsPane.h"
#include "RecordingInboxSettingsPane.h"

#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// A pane scrolls on its own when its folders or its queue outgrow the window.
QScrollArea *scrolling(QWidget *pane)
{
    // Created without a parent: addTab() hands the area to the tab widget, and setWidget() makes
    // the area own the pane.
    auto *area = new QScrollArea;
    area->setWidget(pane);
    // The pane follows the area's width, which matters because the horizontal scroll bar is
    // switched off.
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return area;
}

} // namespace

SettingsWindow::SettingsWindow(RecordingWorkspaceViewModel &viewModel, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_panes(new QTabWidget(this))
{
    setWindowTitle(QStringLiteral("Settings"));
    // Qt leaves this window out when it decides whether the last window has closed, so an open
    // settings window doesn't keep the application running.
    setAttribute(Qt::WA_QuitOnClose, false);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_panes);
    m_panes->setDocumentMode(true);
    m_panes->addTab(scrolling(new LanguageAndModelSettingsPane(viewModel)), QStringLiteral("Language and Model"));
    m_panes->addTab(scrolling(new RecordingInboxSettingsPane(viewModel)), QStringLiteral("Recording Inbox"));
    m_panes->addTab(scrolling(new AutoTranscriptionQueueSettingsPane(viewModel)),
                    QStringLiteral("Automatic Transcription Queue"));
    resize(620, 720);
}
