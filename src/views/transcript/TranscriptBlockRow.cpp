#include "views/transcript/TranscriptBlockRow.h"

#include "models/PlaybackTime.h"
#include "models/TranscriptBookmarkPlacement.h"
#include "views/transcript/PaintedTranscriptBlockText.h"
#include "views/transcript/PendingTypedText.h"
#include "views/transcript/SpeakerColorMarker.h"
#include "views/transcript/TranscriptBlockTextView.h"
#include "views/widgets/BareLayouts.h"
#include "views/widgets/DeferredRefresh.h"
#include "views/widgets/ElidedLabel.h"
#include "views/widgets/Style.h"
#include "views/widgets/SymbolIcons.h"
#include "workspace/ShownTranscriptController.h"
#include "workspace/SplitTurnAvailability.h"
#include "workspace/TranscriptSessionController.h"

#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

namespace {

const QString splitHelp = QStringLiteral(
    "Split before the insertion point or selection. The new turn is untimed. (Ctrl+Alt+Return)");

QToolButton *plainButton(QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setAutoRaise(true);
    // Tab reaches it, but a click must not take the keyboard from the text being edited, nor end its selection.
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

// A few items side by side, as one item of the top line.
QWidget *inlineGroup(QWidget *parent, int spacing)
{
    auto *group = new QWidget(parent);
    bareRow(group, spacing);
    return group;
}

QSize captionIconSize()
{
    const int side = QFontMetrics(Style::font(Style::TextStyle::caption)).height();
    return {side, side};
}

} // namespace

TranscriptBlockRow::TranscriptBlockRow(ShownTranscriptController &shownTranscript,
                                       TranscriptSessionController &transcriptSession, QUndoStack &undoStack,
                                       const TranscriptBlockRowContent &content, QWidget *parent)
    : QWidget(parent)
    , m_shownTranscript(shownTranscript)
    , m_transcriptSession(transcriptSession)
    , m_undoStack(undoStack)
    , m_content(content)
{
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(Style::margins(Style::Spacing::block, Style::Spacing::wide));
    m_column->setSpacing(Style::Spacing::regular);
    m_topLine = new QHBoxLayout;
    m_topLine->setSpacing(Style::Spacing::relaxed);
    buildTopLine(m_topLine);
    m_column->addLayout(m_topLine);

    m_paintedText = new PaintedTranscriptBlockText(this);
    m_column->addWidget(m_paintedText);
    connect(m_paintedText, &PaintedTranscriptBlockText::editingRequested, this,
            [this](Qt::FocusReason reason) { makeTextView(reason); });

    showHeader();
    showBookmarks();
    showText();
    refreshSplitAvailability();
}

TranscriptBlockRow::~TranscriptBlockRow() = default;

TranscriptBlockTextView *TranscriptBlockRow::makeTextView(std::optional<Qt::FocusReason> focusReason)
{
    if (m_textView)
        return m_textView;
    m_textView = new TranscriptBlockTextView(this);
    m_textView->setSplitAction([this] { splitTurn(); });
    m_heldTextCheck = new DeferredRefresh(this, [this] { dropWhiteSpaceNotHeld(); });
    m_typedText = std::make_unique<PendingTypedText>(m_textView, [this](const QString &text) {
        m_transcriptSession.updateTranscriptBlock(static_cast<int>(m_content.block.id), text, &m_undoStack);
        // The split was judged against the turn as it was before these keys.
        refreshSplitAvailability();
        m_heldTextCheck->request();
    });
    connect(m_textView, &TranscriptBlockTextView::textEdited, m_typedText.get(), &PendingTypedText::hold);
    connect(m_textView, &TranscriptBlockTextView::editingBegan, &m_transcriptSession,
            &TranscriptSessionController::prepareForTyping);
    // Leaving the turn saves what was typed in it without waiting for more.
    connect(m_textView, &TranscriptBlockTextView::editingEnded, &m_transcriptSession,
            &TranscriptSessionController::saveTypedTextNow);
    connect(m_textView, &QPlainTextEdit::cursorPositionChanged, this, [this] {
        if (m_textView->hasFocus())
            emit caretMoved();
        // A caret moved away from the end leaves the white space typed there.
        m_heldTextCheck->request();
    });
    connect(m_textView, &TranscriptBlockTextView::selectedRangeChanged, this,
            [this](const std::optional<TextRange> &range) {
                if (!range)
                    m_heldTextCheck->request();
                // Shift+Tab from the text to its own Split button: the split is still to be made where the
                // caret was.
                if (!range && QApplication::focusWidget() == m_splitButton)
                    return;
                m_selectedTextRange = range;
                // Typed text still held is judged once it is handed on.
                if (!m_typedText->isHolding())
                    refreshSplitAvailability();
            });
    showText();

    // In the drawn text's place, at once: a click that asked for the editor goes on in it.
    delete m_column->replaceWidget(m_paintedText, m_textView);
    m_column->activate();
    m_textView->show();
    QWidget::setTabOrder(m_paintedText, m_textView);
    // The editor has the keyboard before the drawn text goes, so that the keyboard never passes to a neighbour.
    if (focusReason)
        m_textView->setFocus(*focusReason);
    std::exchange(m_paintedText, nullptr)->handOverTo(m_textView);
    return m_textView;
}

void TranscriptBlockRow::makeTextViewWhenTooTall()
{
    if (m_paintedText && m_paintedText->needsScrollBar(m_paintedText->width()))
        makeTextView();
}

void TranscriptBlockRow::showText()
{
    const QString placeholder = m_content.block.speaker ? QStringLiteral("Spoken text") : QStringLiteral("Transcript");
    if (m_textView) {
        m_textView->showHeldText(m_content.block.text.toString());
        m_textView->setPlaceholder(placeholder);
    } else {
        m_paintedText->setText(m_content.block.text.toString());
        m_paintedText->setPlaceholder(placeholder);
    }
}

void TranscriptBlockRow::dropWhiteSpaceNotHeld()
{
    // Keys still held reach the turn first, and a text that differs from the turn beyond white space at its
    // ends is one the turn is about to take, when the editor's refresh brings it.
    if (!m_textView || m_typedText->isHolding() || m_textView->text().trimmed() != m_content.block.text)
        return;
    m_textView->showHeldText(m_content.block.text.toString());
}

void TranscriptBlockRow::buildTopLine(QHBoxLayout *topLine)
{
    m_selectionToggle = plainButton(this);
    connect(m_selectionToggle, &QToolButton::clicked, this,
            [this] { m_shownTranscript.toggleTranscriptBlockSelection(static_cast<int>(m_content.block.id)); });

    m_timestamp = plainButton(this);
    m_timestamp->setFont(Style::font(Style::TextStyle::caption));
    Style::makeSecondary(m_timestamp);
    connect(m_timestamp, &QToolButton::clicked, this, &TranscriptBlockRow::seekToTimestamp);

    m_speakerMarker = new SpeakerColorMarker(0, this);

    // A long name is shortened beside the Split button rather than run under it.
    m_speakerName = new ElidedLabel(1, Qt::ElideRight, this);
    m_speakerName->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    QFont nameFont = Style::font(Style::TextStyle::callout);
    nameFont.setWeight(QFont::DemiBold);
    m_speakerName->setFont(nameFont);

    m_splitButton = plainButton(this);
    m_splitButton->setText(QStringLiteral("Split"));
    m_splitButton->setIcon(SymbolIcons::icon(QStringLiteral("scissors")));
    m_splitButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_splitButton->setAccessibleName(QStringLiteral("Split Turn"));
    connect(m_splitButton, &QToolButton::clicked, this, &TranscriptBlockRow::splitTurn);
    m_splitButton->installEventFilter(this);

    // The untimed-split mark and the bookmarks, which few turns have, are made when a turn first needs them.
    for (QWidget *item : {static_cast<QWidget *>(m_selectionToggle), static_cast<QWidget *>(m_timestamp),
                          static_cast<QWidget *>(m_speakerMarker), static_cast<QWidget *>(m_speakerName)})
        topLine->addWidget(item, 0, Qt::AlignVCenter);
    topLine->addSpacerItem(new QSpacerItem(8, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    topLine->addWidget(m_splitButton, 0, Qt::AlignVCenter);
}

QWidget *TranscriptBlockRow::untimedSplitMark()
{
    if (m_untimedSplit)
        return m_untimedSplit;
    // A mark, not a control.
    m_untimedSplit = inlineGroup(this, 4);
    auto *scissors = new QLabel(m_untimedSplit);
    scissors->setObjectName(QStringLiteral("untimedSplitSymbol"));
    auto *text = new QLabel(QStringLiteral("Untimed split"), m_untimedSplit);
    Style::apply(text, Style::TextStyle::caption, true);
    m_untimedSplit->layout()->addWidget(scissors);
    m_untimedSplit->layout()->addWidget(text);
    m_untimedSplit->setToolTip(QStringLiteral("Derived from the preceding turn. No timestamp was invented."));
    m_topLine->insertWidget(m_topLine->indexOf(m_speakerMarker), m_untimedSplit, 0, Qt::AlignVCenter);
    return m_untimedSplit;
}

QWidget *TranscriptBlockRow::bookmarkMarkers()
{
    if (m_bookmarkMarkers)
        return m_bookmarkMarkers;
    m_bookmarkMarkers = inlineGroup(this, 5);
    m_topLine->insertWidget(m_topLine->indexOf(m_speakerName) + 1, m_bookmarkMarkers, 0, Qt::AlignVCenter);
    return m_bookmarkMarkers;
}

void TranscriptBlockRow::setContent(const TranscriptBlockRowContent &content)
{
    // The view model answers the split check from the turn's text and the selection alone, so a row whose
    // turn is unchanged keeps its answer, and its text what was typed.
    if (content == m_content)
        return;
    const bool bookmarksChanged = content.bookmarks != m_content.bookmarks;
    const bool selectionChanged = content.isSelected != m_content.isSelected;
    // A keystroke changes the turn's text alone: its header stays as it is, unpainted.
    const bool headerChanged = selectionChanged || content.speakerPaletteSlot != m_content.speakerPaletteSlot
        || content.block.speaker != m_content.block.speaker || content.block.headingStyle != m_content.block.headingStyle;
    m_content = content;
    if (headerChanged)
        showHeader();
    if (bookmarksChanged)
        showBookmarks();
    showText();
    if (isVisible())
        makeTextViewWhenTooTall();
    refreshSplitAvailability();
    if (selectionChanged)
        update();
}

void TranscriptBlockRow::showHeader()
{
    const TranscriptBlock &block = m_content.block;
    const TranscriptBlock::HeadingStyle::Kind heading = block.headingStyle.kind();
    const bool hasHeader = block.speaker || heading != TranscriptBlock::HeadingStyle::Kind::none;

    m_selectionToggle->setVisible(hasHeader);
    m_selectionToggle->setIcon(SymbolIcons::icon(m_content.isSelected ? QStringLiteral("checkmark.square.fill")
                                                                       : QStringLiteral("square")));
    m_selectionToggle->setAccessibleName(m_content.isSelected ? QStringLiteral("Deselect transcript block")
                                                              : QStringLiteral("Select transcript block"));

    const std::optional<QString> time = block.headingStyle.timestampText();
    m_timestamp->setVisible(time.has_value());
    if (time) {
        m_timestamp->setText(*time);
        m_timestamp->setToolTip(QStringLiteral("Seek review playback to ") + *time);
        m_timestamp->setAccessibleName(QStringLiteral("Seek playback to ") + *time);
    }

    const bool untimed = heading == TranscriptBlock::HeadingStyle::Kind::derivedSplit;
    if (untimed) {
        untimedSplitMark()->findChild<QLabel *>(QStringLiteral("untimedSplitSymbol"))
            ->setPixmap(SymbolIcons::icon(QStringLiteral("scissors"), Style::secondaryText(palette()))
                            .pixmap(captionIconSize()));
    }
    if (m_untimedSplit)
        m_untimedSplit->setVisible(untimed);

    m_speakerMarker->setVisible(block.speaker.has_value());
    m_speakerMarker->setSlot(m_content.speakerPaletteSlot.value_or(0));
    m_speakerName->setVisible(block.speaker.has_value());
    m_speakerName->setText(block.speaker.value_or(QString()));
}

void TranscriptBlockRow::showBookmarks()
{
    if (m_content.bookmarks.isEmpty() && !m_bookmarkMarkers)
        return;
    qDeleteAll(bookmarkMarkers()->findChildren<QToolButton *>(Qt::FindDirectChildrenOnly));
    for (const ReviewBookmark &bookmark : std::as_const(m_content.bookmarks)) {
        QToolButton *marker = plainButton(m_bookmarkMarkers);
        marker->setIcon(SymbolIcons::icon(QStringLiteral("bookmark.fill"), Style::accent(palette())));
        marker->setIconSize(captionIconSize());
        marker->setToolTip(bookmarkHelp(bookmark));
        marker->setAccessibleName(bookmarkAccessibilityLabel(bookmark));
        connect(marker, &QToolButton::clicked, this, [this, bookmark] { emit bookmarkActivated(bookmark); });
        m_bookmarkMarkers->layout()->addWidget(marker);
    }
    m_bookmarkMarkers->setVisible(!m_content.bookmarks.isEmpty());
}

void TranscriptBlockRow::refreshSplitAvailability()
{
    const SplitTurnAvailability availability =
        m_transcriptSession.splitTurnAvailability(static_cast<int>(m_content.block.id), m_selectedTextRange);
    const QString help = availability.unavailableReason.value_or(splitHelp);
    m_splitButton->setEnabled(availability.isAvailable());
    m_splitButton->setToolTip(help);
    m_splitButton->setAccessibleDescription(help);
}

void TranscriptBlockRow::seekToTimestamp()
{
    const std::optional<QString> time = m_content.block.headingStyle.timestampText();
    if (!time)
        return;
    if (const std::optional<double> seconds = TranscriptTimestamp::seconds(*time))
        emit timestampActivated(*seconds);
}

void TranscriptBlockRow::splitTurn()
{
    // Ctrl+Alt+Return is one of the keys of the pass: the ones before it count first.
    if (m_typedText)
        m_typedText->handOn();
    m_transcriptSession.splitTranscriptTurn(static_cast<int>(m_content.block.id), m_selectedTextRange, &m_undoStack);
}

QString TranscriptBlockRow::bookmarkHelp(const ReviewBookmark &bookmark)
{
    QStringList parts;
    for (const QString &part : {bookmark.label.trimmed(), bookmark.note.trimmed()}) {
        if (!part.isEmpty())
            parts.append(part);
    }
    if (parts.isEmpty())
        return QStringLiteral("Bookmark at ") + formatPlaybackTime(bookmark.timeSeconds);
    return parts.join(QStringLiteral(" \u2014 "));
}

QString TranscriptBlockRow::bookmarkAccessibilityLabel(const ReviewBookmark &bookmark)
{
    const QString label = QStringLiteral("Bookmark at ") + formatPlaybackTime(bookmark.timeSeconds);
    const QString help = bookmarkHelp(bookmark);
    return help == label ? label : label + QStringLiteral(": ") + help;
}

bool TranscriptBlockRow::eventFilter(QObject *watched, QEvent *event)
{
    // The caret kept for the Split button goes once the keyboard leaves the button for anywhere but the text,
    // which tells its caret again as it takes the keyboard.
    if (watched == m_splitButton && event->type() == QEvent::FocusOut && m_selectedTextRange
        && (!m_textView || !m_textView->hasFocus())) {
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            m_selectedTextRange.reset();
            refreshSplitAvailability();
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TranscriptBlockRow::paintEvent(QPaintEvent *)
{
    if (!m_content.isSelected)
        return;
    QPainter(this).fillRect(rect(), Style::withAlpha(Style::accent(palette()), Style::Alpha::faint));
}

void TranscriptBlockRow::changeEvent(QEvent *event)
{
    // The tinted symbols are drawn in colours of the palette they were made under.
    if (event->type() == QEvent::PaletteChange && m_splitButton) {
        showHeader();
        showBookmarks();
    }
    QWidget::changeEvent(event);
}

void TranscriptBlockRow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    makeTextViewWhenTooTall();
}
