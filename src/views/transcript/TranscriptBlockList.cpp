#include "views/transcript/TranscriptBlockList.h"

#include "views/transcript/TranscriptBlockTextView.h"
#include "views/widgets/BandedScrollBarStyle.h"
#include "views/widgets/DeferredRefresh.h"
#include "views/widgets/Style.h"
#include "views/widgets/SymbolIcons.h"
#include "workspace/BackgroundWork.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Rows kept built beyond each edge of the view, so that a short scroll builds nothing.
constexpr qsizetype spareRows = 2;

} // namespace

TranscriptBlockList::TranscriptBlockList(ShownTranscriptController &shownTranscript,
                                         TranscriptSessionController &transcriptSession, QUndoStack &undoStack,
                                         QWidget *parent)
    : QAbstractScrollArea(parent)
    , m_shownTranscript(shownTranscript)
    , m_transcriptSession(transcriptSession)
    , m_undoStack(undoStack)
    // Once the keys of this pass are in: they may have moved the caret further, or made its turn taller.
    , m_caretReveal(new DeferredRefresh(this, [this] { revealCaret(); }))
{
    setFrameShape(QFrame::NoFrame);
    // A click on a row's button looks for a widget to take the keyboard among the button's parents: the list
    // must not be one, or the click would end the edit whose selection the split needs.
    setFocusPolicy(Qt::NoFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    verticalScrollBar()->setSingleStep(20);
    // As tall as the editor: drawn whole, it would cost as much as the turns on screen.
    verticalScrollBar()->setStyle(BandedScrollBarStyle::instance());

    m_heightGuess = TranscriptRowHeightGuess(Style::font(Style::TextStyle::body));
    // Every row shows these: read with the window rather than when the first transcript's rows are built, where
    // reading their drawings (and the icon engine, the first time) would hold the window while it opens.
    for (const QString &symbol : {QStringLiteral("square"), QStringLiteral("checkmark.square.fill"),
                                 QStringLiteral("scissors")})
        SymbolIcons::icon(symbol);

    m_scrollAnimation.setDuration(250);
    m_scrollAnimation.setEasingCurve(QEasingCurve::InOutQuad);
    m_scrollAnimation.setStartValue(0.0);
    m_scrollAnimation.setEndValue(1.0);
    // The target's top is read on every step: rows measured on the way may move it.
    connect(&m_scrollAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &progress) {
        if (m_scrollTarget < 0 || m_scrollTarget >= m_rows.size())
            return;
        const double done = progress.toDouble();
        verticalScrollBar()->setValue(static_cast<int>(std::lround(m_scrollStart + (rowTop(m_scrollTarget) - m_scrollStart) * done)));
    });
}

int TranscriptBlockList::columnWidth() const
{
    return std::clamp(viewport()->width(), 0, columnMaximumWidth);
}

TranscriptRowHeightGuess TranscriptBlockList::heightGuess() const
{
    return m_heightGuess.atColumnWidth(columnWidth());
}

void TranscriptBlockList::setRows(GuessedTranscriptRows guessed)
{
    const std::optional<Anchor> anchor = topAnchor();
    const int width = columnWidth();
    // At another width than the last layout's, the layout below works out every height again. Guesses made at a
    // width the list no longer has (it was resized meanwhile) are made again.
    if (width == m_measuredWidth && guessed.columnWidth != width)
        guessed = heightGuess().guessed(std::move(guessed.rows));
    QList<TranscriptBlockRowContent> &rows = guessed.rows;
    // Rows known before keep their heights, a changed one until it is measured again: closer than a guess. Only
    // a row measured before can keep its measure, so only those are compared.
    QList<int> heights = std::move(guessed.heights);
    const qsizetype known = std::min(rows.size(), m_rows.size());
    std::copy(m_heights.cbegin(), m_heights.cbegin() + known, heights.begin());
    QList<bool> measured(rows.size(), false);
    for (qsizetype index = 0; index < known; ++index)
        measured[index] = m_measured.at(index) && m_rows.at(index) == rows.at(index);
    for (const qsizetype index : m_builtRows.keys()) {
        if (index >= rows.size())
            dropRow(index);
    }
    // Rows known before keep their heights, so only rows coming or going move the others.
    if (rows.size() != m_rows.size())
        m_topsDirty = true;
    // The rows of a meeting of many hours take longer to free than a frame lasts.
    releaseInBackground(std::exchange(m_rows, std::move(rows)));
    m_heights = std::move(heights);
    m_measured = std::move(measured);
    for (auto built = m_builtRows.cbegin(); built != m_builtRows.cend(); ++built)
        built.value()->setContent(m_rows.at(built.key()));
    layoutRows(anchor);
}

void TranscriptBlockList::replaceRows(const QList<PlacedTranscriptRow> &changed)
{
    const std::optional<Anchor> anchor = topAnchor();
    for (const PlacedTranscriptRow &row : changed) {
        if (m_rows.at(row.index) == row.content)
            continue;
        m_rows[row.index] = row.content;
        // It keeps its height until it is measured again: closer than a guess.
        m_measured[row.index] = false;
        if (TranscriptBlockRow *built = m_builtRows.value(row.index))
            built->setContent(row.content);
    }
    layoutRows(anchor);
}

void TranscriptBlockList::showSpeakers(const QList<PlacedRowSpeaker> &changed)
{
    const std::optional<Anchor> anchor = topAnchor();
    for (const PlacedRowSpeaker &shown : changed) {
        TranscriptBlockRowContent &row = m_rows[shown.index];
        row.block.speaker = shown.speaker;
        row.speakerPaletteSlot = shown.paletteSlot;
        // It keeps its height until it is measured again: closer than a guess.
        m_measured[shown.index] = false;
        if (TranscriptBlockRow *built = m_builtRows.value(shown.index))
            built->setContent(row);
    }
    layoutRows(anchor);
}

void TranscriptBlockList::takeTextsFrom(const QList<TranscriptBlock> &blocks)
{
    Q_ASSERT(blocks.size() == m_rows.size());
    for (qsizetype index = 0; index < m_rows.size(); ++index)
        m_rows[index].block.text = blocks.at(index).text;
}

void TranscriptBlockList::recomputeTops()
{
    if (!m_topsDirty)
        return;
    m_tops.resize(m_rows.size());
    int top = verticalPadding;
    for (qsizetype index = 0; index < m_rows.size(); ++index) {
        m_tops[index] = top;
        top += m_heights.at(index) + dividerHeight;
    }
    m_topsDirty = false;
    m_topsMoved = true;
}

int TranscriptBlockList::rowTop(qsizetype index)
{
    recomputeTops();
    return m_tops.at(index);
}

int TranscriptBlockList::contentHeight()
{
    if (m_rows.isEmpty())
        return 2 * verticalPadding;
    return rowTop(m_rows.size() - 1) + m_heights.last() + verticalPadding;
}

qsizetype TranscriptBlockList::rowAt(int y)
{
    recomputeTops();
    const auto after = std::upper_bound(m_tops.cbegin(), m_tops.cend(), y);
    return std::max<qsizetype>(0, std::distance(m_tops.cbegin(), after) - 1);
}

std::optional<TranscriptBlockList::Anchor> TranscriptBlockList::topAnchor()
{
    if (m_rows.isEmpty())
        return std::nullopt;
    const int value = verticalScrollBar()->value();
    const qsizetype index = rowAt(value);
    return Anchor{index, value - rowTop(index)};
}

void TranscriptBlockList::layoutRows(const std::optional<Anchor> &anchor)
{
    if (m_layingOut)
        return;
    m_layingOut = true;
    const int width = columnWidth();
    if (width != m_measuredWidth) {
        m_measuredWidth = width;
        const TranscriptRowHeightGuess guess = heightGuess();
        for (qsizetype index = 0; index < m_rows.size(); ++index) {
            m_measured[index] = false;
            if (!m_builtRows.contains(index))
                m_heights[index] = guess(m_rows.at(index));
        }
        m_topsDirty = true;
    }

    QScrollBar *scrollBar = verticalScrollBar();
    const int viewHeight = viewport()->height();
    qsizetype first = 0;
    qsizetype last = -1;
    // Measuring the rows in view can bring further rows into it; a few rounds settle it.
    // Rows are built once the list is on screen, at the size it has there.
    for (int round = 0; round < 4 && !m_rows.isEmpty() && isVisible(); ++round) {
        scrollBar->setRange(0, std::max(0, contentHeight() - viewHeight));
        if (anchor && anchor->index < m_rows.size())
            scrollBar->setValue(rowTop(anchor->index) + anchor->offset);
        const int value = scrollBar->value();
        first = rowAt(value);
        last = rowAt(value + viewHeight);
        bool changed = false;
        for (qsizetype index = first; index <= last; ++index) {
            TranscriptBlockRow *row = m_builtRows.value(index);
            if (!row)
                row = buildRow(index);
            if (m_measured.at(index))
                continue;
            const int height = row->heightForWidth(width);
            m_measured[index] = true;
            if (height != m_heights.at(index)) {
                m_heights[index] = height;
                m_topsDirty = true;
                changed = true;
            }
        }
        if (!changed)
            break;
    }
    scrollBar->setRange(0, std::max(0, contentHeight() - viewHeight));
    scrollBar->setPageStep(viewHeight);

    const QWidget *focus = QApplication::focusWidget();
    const int value = scrollBar->value();
    const int left = (viewport()->width() - width) / 2;
    for (const qsizetype index : m_builtRows.keys()) {
        TranscriptBlockRow *row = m_builtRows.value(index);
        const bool editing = focus && row->isAncestorOf(focus);
        if (!editing && (index < first - spareRows || index > last + spareRows)) {
            dropRow(index);
            continue;
        }
        if (!m_measured.at(index)) {
            const int height = row->heightForWidth(width);
            m_measured[index] = true;
            if (height != m_heights.at(index)) {
                m_heights[index] = height;
                m_topsDirty = true;
            }
        }
    }
    for (auto built = m_builtRows.cbegin(); built != m_builtRows.cend(); ++built) {
        built.value()->setGeometry(left, rowTop(built.key()) - value, width, m_heights.at(built.key()));
        built.value()->show();
    }
    // The dividers are drawn by the list: only a move of the rows needs them drawn again, and drawing the
    // viewport again draws every row on it.
    if (m_topsMoved || value != m_paintedScrollValue || left != m_paintedLeft) {
        m_topsMoved = false;
        m_paintedScrollValue = value;
        m_paintedLeft = left;
        viewport()->update();
    }
    m_layingOut = false;
}

void TranscriptBlockList::scheduleLayout()
{
    if (m_layoutScheduled)
        return;
    m_layoutScheduled = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_layoutScheduled = false;
            layoutRows(topAnchor());
        },
        Qt::QueuedConnection);
}

void TranscriptBlockList::revealCaret()
{
    auto *text = qobject_cast<TranscriptBlockTextView *>(QApplication::focusWidget());
    if (!text || !viewport()->isAncestorOf(text))
        return;
    // The keys that moved the caret may have made its turn taller or shorter: the caret's place follows from the
    // turn's new height, which its row (the text's parent) has yet to take up.
    QCoreApplication::sendPostedEvents(text->parentWidget(), QEvent::LayoutRequest);
    layoutRows(topAnchor());
    const QRect caret = text->cursorRect().translated(text->viewport()->mapTo(viewport(), QPoint()));
    // A little of the turn around the caret shows with it.
    const int margin = TranscriptBlockTextView::verticalInset;
    QScrollBar *scrollBar = verticalScrollBar();
    if (caret.top() - margin < 0)
        scrollBar->setValue(scrollBar->value() + caret.top() - margin);
    else if (caret.bottom() + margin >= viewport()->height())
        scrollBar->setValue(scrollBar->value() + caret.bottom() + margin - viewport()->height() + 1);
}

TranscriptBlockRow *TranscriptBlockList::buildRow(qsizetype index)
{
    auto *row =
        new TranscriptBlockRow(m_shownTranscript, m_transcriptSession, m_undoStack, m_rows.at(index), viewport());
    connect(row, &TranscriptBlockRow::timestampActivated, this, &TranscriptBlockList::timestampActivated);
    connect(row, &TranscriptBlockRow::bookmarkActivated, this, &TranscriptBlockList::bookmarkActivated);
    connect(row, &TranscriptBlockRow::caretMoved, m_caretReveal, &DeferredRefresh::request);
    row->installEventFilter(this);
    m_builtRows.insert(index, row);
    return row;
}

void TranscriptBlockList::dropRow(qsizetype index)
{
    TranscriptBlockRow *row = m_builtRows.take(index);
    row->removeEventFilter(this);
    row->hide();
    // The row may be in the middle of handling its own event.
    row->deleteLater();
}

bool TranscriptBlockList::eventFilter(QObject *watched, QEvent *event)
{
    // A row asks for a new layout when its text needs another height.
    if (event->type() == QEvent::LayoutRequest) {
        if (auto *row = qobject_cast<TranscriptBlockRow *>(watched)) {
            const qsizetype index = row->content().block.id;
            if (m_builtRows.value(index) == row && row->heightForWidth(columnWidth()) != m_heights.at(index)) {
                m_measured[index] = false;
                scheduleLayout();
            }
        }
    }
    return QAbstractScrollArea::eventFilter(watched, event);
}

std::optional<qsizetype> TranscriptBlockList::rowHolding(const QWidget *widget) const
{
    for (auto built = m_builtRows.cbegin(); widget && built != m_builtRows.cend(); ++built) {
        if (built.value()->isAncestorOf(widget))
            return built.key();
    }
    return std::nullopt;
}

void TranscriptBlockList::revealControl(QWidget *control)
{
    m_scrollAnimation.stop();
    const QRect rect(control->mapTo(viewport(), QPoint()), control->size());
    QScrollBar *scrollBar = verticalScrollBar();
    if (rect.top() < 0 || rect.height() > viewport()->height())
        scrollBar->setValue(scrollBar->value() + rect.top());
    else if (rect.bottom() >= viewport()->height())
        scrollBar->setValue(scrollBar->value() + rect.bottom() - viewport()->height() + 1);
}

QWidget *TranscriptBlockList::enterRow(qsizetype index, bool forward)
{
    if (!m_builtRows.contains(index)) {
        // Rows are built as they come into view: this one comes in at the edge the keyboard moves towards.
        m_scrollAnimation.stop();
        QScrollBar *scrollBar = verticalScrollBar();
        scrollBar->setValue(forward ? rowTop(index) : rowTop(index) + m_heights.at(index) - viewport()->height());
        layoutRows(Anchor{index, forward ? 0 : scrollBar->value() - rowTop(index)});
    }
    TranscriptBlockRow *row = m_builtRows.value(index);
    if (!row)
        return nullptr;
    const QList<QWidget *> stops = ReadingOrderFocus::tabStops(row);
    if (stops.isEmpty())
        return nullptr;
    QWidget *control = forward ? stops.first() : stops.last();
    revealControl(control);
    return control;
}

QWidget *TranscriptBlockList::tabEntry(bool forward)
{
    if (m_rows.isEmpty() || !isVisible())
        return nullptr;
    const int value = verticalScrollBar()->value();
    return enterRow(forward ? rowAt(value) : rowAt(value + viewport()->height() - 1), forward);
}

bool TranscriptBlockList::focusNextPrevChild(bool next)
{
    QWidget *current = QApplication::focusWidget();
    const std::optional<qsizetype> index = rowHolding(current);
    if (!index)
        return QAbstractScrollArea::focusNextPrevChild(next);
    const QList<QWidget *> stops = ReadingOrderFocus::tabStops(m_builtRows.value(*index));
    const qsizetype at = stops.indexOf(current);
    const qsizetype within = at + (next ? 1 : -1);
    QWidget *target = at >= 0 && within >= 0 && within < stops.size() ? stops.at(within) : nullptr;
    if (target)
        revealControl(target);
    for (qsizetype neighbour = *index + (next ? 1 : -1); !target && neighbour >= 0 && neighbour < m_rows.size();
         neighbour += next ? 1 : -1)
        target = enterRow(neighbour, next);
    // Past the last turn or before the first: on to the window's controls after or before the list.
    if (!target)
        return QAbstractScrollArea::focusNextPrevChild(next);
    target->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

void TranscriptBlockList::scrollToRow(qsizetype index)
{
    if (index < 0 || index >= m_rows.size())
        return;
    m_scrollAnimation.stop();
    m_scrollTarget = index;
    m_scrollStart = verticalScrollBar()->value();
    m_scrollAnimation.start();
}

void TranscriptBlockList::scrollContentsBy(int, int)
{
    layoutRows(std::nullopt);
}

void TranscriptBlockList::resizeEvent(QResizeEvent *event)
{
    const std::optional<Anchor> anchor = topAnchor();
    QAbstractScrollArea::resizeEvent(event);
    layoutRows(anchor);
}

void TranscriptBlockList::showEvent(QShowEvent *event)
{
    QAbstractScrollArea::showEvent(event);
    layoutRows(topAnchor());
}

void TranscriptBlockList::paintEvent(QPaintEvent *)
{
    if (m_rows.size() < 2)
        return;
    QPainter painter(viewport());
    const QColor line = Style::separator(palette());
    const int value = verticalScrollBar()->value();
    const int width = columnWidth();
    const int left = (viewport()->width() - width) / 2;
    const qsizetype first = rowAt(value);
    const qsizetype last = std::min(rowAt(value + viewport()->height()), m_rows.size() - 2);
    for (qsizetype index = first; index <= last; ++index)
        painter.fillRect(left, rowTop(index) + m_heights.at(index) - value, width, dividerHeight, line);
}
