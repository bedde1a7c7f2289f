#include "views/settings/SettingsWindow.h"

#include "views/settings/AutoTranscriptionQueueSettingsPane.h"
#include "views/settings/LanguageAndModelSettingsPane.h"
#include "views/settings/RecordingInboxSettingsPane.h"
#include "views/widgets/FocusRing.h"
#include "views/widgets/ReadingOrderFocus.h"
#include "views/widgets/WindowActivation.h"

#include <QEvent>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QShortcut>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// A pane scrolls on its own when its folders or its queue outgrow the window; one that cannot be made as
// narrow as a small screen's window scrolls sideways rather than be cut at its right.
QScrollArea *scrolling(QWidget *pane)
{
    auto *area = new QScrollArea;
    area->setWidget(pane);
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    return area;
}

} // namespace

SettingsWindow::SettingsWindow(const Controllers &controllers, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_panes(new QTabWidget(this))
{
    setWindowTitle(QStringLiteral("Settings"));
    FocusRing::followKeyboard();
    setAttribute(Qt::WA_QuitOnClose, false);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_panes);
    m_panes->setDocumentMode(true);
    // Three titles always fit whole: never cut behind scroll arrows.
    m_panes->tabBar()->setUsesScrollButtons(false);
    m_panes->addTab(scrolling(new LanguageAndModelSettingsPane(controllers.transcription)),
                    QStringLiteral("Language and Model"));
    m_panes->addTab(scrolling(new RecordingInboxSettingsPane(controllers.recordings, controllers.transcription,
                                                             controllers.watching, controllers.autoTranscriptionQueue,
                                                             controllers.recordingImport)),
                    QStringLiteral("Recording Inbox"));
    m_panes->addTab(scrolling(new AutoTranscriptionQueueSettingsPane(controllers.autoTranscriptionQueue)),
                    QStringLiteral("Automatic Transcription Queue"));
    for (int index = 0; index < m_panes->count(); ++index)
        static_cast<QScrollArea *>(m_panes->widget(index))->widget()->installEventFilter(this);
    for (const QKeySequence &keys : {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)})
        connect(new QShortcut(keys, this), &QShortcut::activated, this, &QWidget::close);
}

bool SettingsWindow::focusNextPrevChild(bool next)
{
    return ReadingOrderFocus::moveFocus(this, next);
}

QSize SettingsWindow::contentSize()
{
    ensurePolished();
    layout()->activate();
    // Every tab's title whole, and the largest pane at that width without scrolling: a scroll area asks for
    // little room of its own, so its pane is asked.
    int width = m_panes->tabBar()->sizeHint().width();
    for (int index = 0; index < m_panes->count(); ++index)
        width = std::max(width, static_cast<QScrollArea *>(m_panes->widget(index))->widget()->sizeHint().width());
    int height = 0;
    for (int index = 0; index < m_panes->count(); ++index) {
        const auto *area = static_cast<QScrollArea *>(m_panes->widget(index));
        const QWidget *pane = area->widget();
        // Measured at the width left beside a scroll bar: a pane that showed its bar while the window was
        // still growing keeps it for as long as it needs that height at that width.
        const int widthBesideBar = width - area->verticalScrollBar()->sizeHint().width();
        height = std::max(height,
                          pane->hasHeightForWidth() ? pane->heightForWidth(widthBesideBar) : pane->sizeHint().height());
    }
    // Around the pane: the window's margins and the tab bar, as laid out now.
    return QSize(width, height) + (size() - m_panes->currentWidget()->size());
}

bool SettingsWindow::eventFilter(QObject *watched, QEvent *event)
{
    // What a pane shows may arrive after the window opened (the whisper tool's description is asked for then):
    // the window grows to take it in, as far as the screen allows, before its pane scrolls.
    if (event->type() == QEvent::LayoutRequest && isVisible())
        QMetaObject::invokeMethod(this, &SettingsWindow::growToContent, Qt::QueuedConnection);
    return QWidget::eventFilter(watched, event);
}

void SettingsWindow::growToContent()
{
    const QRect available = screen()->availableGeometry();
    const QSize frame = frameGeometry().size() - geometry().size();
    const QSize room(available.right() + 1 - frameGeometry().left(), available.bottom() + 1 - frameGeometry().top());
    const QSize grown = size().expandedTo(contentSize().boundedTo(room - frame));
    if (grown != size())
        resize(grown);
}

void SettingsWindow::present(const QWidget &over)
{
    if (isHidden()) {
        const QRect available = over.screen()->availableGeometry();
        // Not framed yet: the main window's frame stands in for the one this window is about to get.
        const QSize frame = over.frameGeometry().size() - over.geometry().size();
        resize(contentSize().boundedTo(available.size() - frame));
        QRect placed(QPoint(), size() + frame);
        placed.moveCenter(over.frameGeometry().center());
        // Kept on the screen, however near its edge the main window stands.
        const QPoint lowest = available.topLeft();
        const QPoint highest(std::max(lowest.x(), available.right() + 1 - placed.width()),
                             std::max(lowest.y(), available.bottom() + 1 - placed.height()));
        move(std::clamp(placed.left(), lowest.x(), highest.x()), std::clamp(placed.top(), lowest.y(), highest.y()));
    }
    bringToFront(this);
}
