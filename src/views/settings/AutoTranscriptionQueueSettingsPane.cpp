/*
 * Shows the transcription queue with its pause switch and one row for each visible item. The
 * controller holds the state; this pane reads it afresh in refresh() and keeps no copy. A changed
 * snapshot reaches refresh() through m_refresh, while the constructor and the pause button call it
 * directly. The rows are matched to items by id, so the list can be updated instead of rebuilt by
 * hand.
 */
#include "views/settings/AutoTranscriptionQueueSettingsPane.h"

#include "views/settings/AutoTranscriptionQueueRow.h"
#include "views/widgets/QuietUpdates.h"
#include "views/widgets/Style.h"
#include "workspace/AutoTranscriptionQueueController.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

AutoTranscriptionQueueSettingsPane::AutoTranscriptionQueueSettingsPane(
    AutoTranscriptionQueueController &autoTranscriptionQueue, QWidget *parent)
    : QWidget(parent)
    , m_autoTranscriptionQueue(autoTranscriptionQueue)
    , m_refresh(this, [this] { refresh(); })
    , m_runState(new QLabel(this))
    , m_pauseButton(new QPushButton(this))
    , m_noItems(new QLabel(QStringLiteral("No queued, active, failed, or canceled recordings."), this))
    , m_rows(new QVBoxLayout)
{
    auto *layout = new QVBoxLayout(this);
    auto *header = new QHBoxLayout;
    Style::makeSecondary(m_runState);
    header->addWidget(m_runState, 1, Qt::AlignVCenter);
    header->addWidget(m_pauseButton, 0, Qt::AlignVCenter);
    layout->addLayout(header);

    Style::apply(m_noItems, Style::TextStyle::body, true);
    m_noItems->setWordWrap(true);
    layout->addWidget(m_noItems);
    // The rows' layout was created without a parent; addLayout() below makes it part of the pane.
    // Its place there keeps later rows between the empty-queue message and the footer.
    m_rows.layout()->setSpacing(Style::Spacing::wide);
    layout->addLayout(m_rows.layout());

    auto *footer = new QLabel(QStringLiteral("Queue state survives relaunch. Only one recording transcribes at a "
                                             "time; completed recording IDs remain recorded to prevent duplicates."),
                              this);
    Style::apply(footer, Style::TextStyle::caption, true);
    footer->setWordWrap(true);
    layout->addWidget(footer);
    layout->addStretch(1);

    // The button has no text of its own until refresh() sets it.
    connect(m_pauseButton, &QPushButton::clicked, this, &AutoTranscriptionQueueSettingsPane::togglePause);
    connect(&m_autoTranscriptionQueue, &AutoTranscriptionQueueController::snapshotChanged, this,
            [this] { m_refresh.request(); });
    refresh();
}

// Takes the opposite of what the controller reports rather than of the button's text: if the
// snapshot is paused, it asks for false. The direct refresh then updates the text without waiting
// for the signal.
void AutoTranscriptionQueueSettingsPane::togglePause()
{
    m_autoTranscriptionQueue.setPaused(!m_autoTranscriptionQueue.snapshot().isPaused);
    refresh();
}

void AutoTranscriptionQueueSettingsPane::refresh()
{
    const bool isPaused = m_autoTranscriptionQueue.snapshot().isPaused;
    showText(m_runState, isPaused ? QStringLiteral("Paused") : QStringLiteral("Sequential processing"));
    showText(m_pauseButton, isPaused ? QStringLiteral("Resume") : QStringLiteral("Pause"));

    const QList<AutoTranscriptionQueueItem> items = m_autoTranscriptionQueue.visibleAutoTranscriptionQueueItems();
    // An empty list disables the button, whether or not the queue is paused, and shows the message
    // in place of rows.
    m_pauseButton->setEnabled(!items.isEmpty());
    showVisible(m_noItems, items.isEmpty());

    // The id is the key that ties an item to its row. The function supplies a blank row, which
    // shows nothing of an item until present() is called on it.
    m_rows.show(items, &AutoTranscriptionQueueItem::id,
                [this] { return new AutoTranscriptionQueueRow(m_autoTranscriptionQueue, this); });
}
