/*
 * Shows one queue item as a framed row and passes clicks on its buttons to the queue controller.
 * The constructor builds the widgets without any item; present() then fills them and remembers the
 * item's id, which the buttons send along. What each state looks like and which button it offers
 * is decided in one place, presentation(). The row does not change its own state after a click:
 * the new state has to arrive through another present().
 */
#include "views/settings/AutoTranscriptionQueueRow.h"

#include "views/widgets/ElidedLabel.h"
#include "views/widgets/QuietUpdates.h"
#include "views/widgets/Style.h"
#include "views/widgets/SymbolLabel.h"
#include "workspace/AutoTranscriptionQueueController.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The texts are pointers to string literals, so copying the struct is cheap and they never expire.
// present() reads them as Latin-1, so characters beyond that set would come out wrong.
struct StatePresentation {
    const char *label;
    const char *symbol;
    bool canCancel;
    bool canRetry;
};

// No state allows both actions: waiting or running items can be cancelled, failed or cancelled
// ones retried, completed ones neither.
StatePresentation presentation(AutoTranscriptionQueueState state)
{
    // There is no default case, so that a compiler can warn when a new state is left out. A value
    // outside the list falls through to a blank label with no buttons.
    switch (state) {
    case AutoTranscriptionQueueState::queued: return {"Queued", "clock", true, false};
    case AutoTranscriptionQueueState::inProgress: return {"In progress", "waveform", true, false};
    case AutoTranscriptionQueueState::failed: return {"Failed", "exclamationmark.triangle.fill", false, true};
    case AutoTranscriptionQueueState::canceled: return {"Canceled", "xmark.circle", false, true};
    case AutoTranscriptionQueueState::completed: return {"Completed", "checkmark.circle.fill", false, false};
    }
    return {"", "", false, false};
}

QPushButton *captionButton(const QString &text, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setFont(Style::font(Style::TextStyle::caption));
    return button;
}

} // namespace

AutoTranscriptionQueueRow::AutoTranscriptionQueueRow(AutoTranscriptionQueueController &autoTranscriptionQueue,
                                                     QWidget *parent)
    : QFrame(parent)
    , m_autoTranscriptionQueue(autoTranscriptionQueue)
    , m_folderName(new ElidedLabel(1, Qt::ElideRight, this))
    , m_state(new SymbolLabel(Style::TextStyle::caption, SymbolLabel::Tone::plain, this))
    , m_languageAndModel(new QLabel(this))
    , m_detail(new QLabel(this))
    , m_cancel(captionButton(QStringLiteral("Cancel"), this))
    , m_retry(captionButton(QStringLiteral("Retry"), this))
{
    // Named for the tests that find them.
    m_folderName->setObjectName(QStringLiteral("folderName"));
    m_state->setObjectName(QStringLiteral("state"));
    m_languageAndModel->setObjectName(QStringLiteral("languageAndModel"));
    m_detail->setObjectName(QStringLiteral("detail"));
    // Detail text is shown literally, even if it contains something that looks like markup.
    m_detail->setTextFormat(Qt::PlainText);

    setFrameShape(QFrame::StyledPanel);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(Style::margins(Style::Spacing::inset, Style::Spacing::relaxed));
    layout->setSpacing(Style::Spacing::snug);

    auto *titleLine = new QHBoxLayout;
    Style::apply(m_folderName, Style::TextStyle::headline);
    // The name gets the spare width and is cut with an ellipsis at the right when it is too long,
    // while the state keeps its own width.
    titleLine->addWidget(m_folderName, 1);
    titleLine->addWidget(m_state, 0);
    layout->addLayout(titleLine);

    Style::apply(m_languageAndModel, Style::TextStyle::caption, true);
    layout->addWidget(m_languageAndModel);
    Style::apply(m_detail, Style::TextStyle::caption, true);
    m_detail->setWordWrap(true);
    layout->addWidget(m_detail);

    auto *buttonLine = new QHBoxLayout;
    buttonLine->addWidget(m_cancel);
    buttonLine->addWidget(m_retry);
    buttonLine->addStretch(1);
    layout->addLayout(buttonLine);

    // The id is read at the time of the click, not when the connection is made, so a row given
    // another item acts on that one. Before the first present() the id is null.
    connect(m_cancel, &QPushButton::clicked, this, [this] { m_autoTranscriptionQueue.cancel(m_itemID); });
    connect(m_retry, &QPushButton::clicked, this, [this] { m_autoTranscriptionQueue.retry(m_itemID); });
}

// Sets every changing part of the row, including those that do not apply, so nothing of an earlier
// item or state is left behind.
void AutoTranscriptionQueueRow::present(const AutoTranscriptionQueueItem &item)
{
    m_itemID = item.id;
    const StatePresentation state = presentation(item.state);
    m_folderName->setText(item.recording.folderName);
    m_state->setContent(QString::fromLatin1(state.symbol), QString::fromLatin1(state.label), SymbolLabel::Tone::plain);
    showText(m_languageAndModel, title(item.language) + QStringLiteral(" \u00b7 ") + title(item.model));

    // Without a detail the label is hidden and emptied. A detail that is present but empty still
    // counts as one and keeps the label visible.
    showVisible(m_detail, item.statusDetail.has_value());
    showText(m_detail, item.statusDetail.value_or(QString()));
    // Both branches are needed because the row may be presented again: a failed item that is
    // retried must lose the warning look.
    if (item.state == AutoTranscriptionQueueState::failed)
        Style::makeWarning(m_detail);
    else
        Style::makeSecondary(m_detail);

    showVisible(m_cancel, state.canCancel);
    // Gives each row's button a distinct name for screen readers: for a folder called "Interview"
    // it reads "Cancel Interview", though the button itself just says "Cancel".
    m_cancel->setAccessibleName(QStringLiteral("Cancel ") + item.recording.folderName);
    showVisible(m_retry, state.canRetry);
    m_retry->setAccessibleName(QStringLiteral("Retry ") + item.recording.folderName);
}
