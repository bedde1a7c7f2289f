#include "views/transcript/PaintedTranscriptBlockText.h"

#include "views/transcript/TranscriptBlockTextView.h"
#include "views/widgets/Style.h"

#include <QAbstractScrollArea>
#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace {

// Assistive tools meet the painted text as the editable text it stands for: its name, its text as the value.
class AccessiblePaintedText final : public QAccessibleWidget {
public:
    explicit AccessiblePaintedText(PaintedTranscriptBlockText *text)
        : QAccessibleWidget(text, QAccessible::EditableText)
    {
    }

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Value)
            return static_cast<const PaintedTranscriptBlockText *>(widget())->text();
        return QAccessibleWidget::text(kind);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.editable = true;
        state.multiLine = true;
        return state;
    }
};

QAccessibleInterface *accessiblePaintedText(const QString &, QObject *object)
{
    if (auto *text = qobject_cast<PaintedTranscriptBlockText *>(object))
        return new AccessiblePaintedText(text);
    return nullptr;
}

} // namespace

PaintedTranscriptBlockText::PaintedTranscriptBlockText(QWidget *parent)
    : QWidget(parent)
{
    static const bool accessible = (QAccessible::installFactory(accessiblePaintedText), true);
    Q_UNUSED(accessible);

    // As the editor: the keyboard by click and by Tab, the text cursor over the text, the body font.
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::IBeamCursor);
    setFont(Style::font(Style::TextStyle::body));
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setPlaceholder(QString());
}

void PaintedTranscriptBlockText::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    m_layout.reset();
    updateGeometry();
    update();
}

void PaintedTranscriptBlockText::setPlaceholder(const QString &placeholder)
{
    m_placeholder = placeholder;
    setAccessibleName(TranscriptBlockTextView::accessibleNameFor(placeholder));
    if (m_text.isEmpty())
        update();
}

const TranscriptBlockTextLayout &PaintedTranscriptBlockText::layoutAt(int width) const
{
    if (!m_layout || m_layout->width() != width)
        m_layout.emplace(m_text, font(), width);
    return *m_layout;
}

bool PaintedTranscriptBlockText::needsScrollBar(int width) const
{
    return TranscriptBlockTextView::scrollsTextOfHeight(layoutAt(std::max(width, 1)).height());
}

int PaintedTranscriptBlockText::heightForWidth(int width) const
{
    return TranscriptBlockTextView::heightForTextHeight(layoutAt(std::max(width, 1)).height());
}

QSize PaintedTranscriptBlockText::sizeHint() const
{
    return {0, TranscriptBlockTextView::minimumHeight};
}

QSize PaintedTranscriptBlockText::minimumSizeHint() const
{
    return {0, TranscriptBlockTextView::minimumHeight};
}

void PaintedTranscriptBlockText::handOverTo(QAbstractScrollArea *editor)
{
    m_editor = editor;
    hide();
    // Still inside the event that began the hand-over.
    deleteLater();
}

void PaintedTranscriptBlockText::paintEvent(QPaintEvent *)
{
    // Where the editor draws: the text at its insets, the placeholder as its own placeholder when the text is
    // empty, in the palette's colours.
    QPainter painter(this);
    const QRect textArea = rect().adjusted(0, TranscriptBlockTextView::verticalInset, 0, -TranscriptBlockTextView::verticalInset);
    painter.setClipRect(textArea);
    if (m_text.isEmpty()) {
        painter.setPen(palette().color(QPalette::PlaceholderText));
        painter.drawText(textArea, Qt::AlignTop | Qt::TextWordWrap, m_placeholder);
        return;
    }
    painter.setPen(palette().color(QPalette::Text));
    layoutAt(std::max(width(), 1)).draw(painter, textArea.topLeft());
}

void PaintedTranscriptBlockText::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    emit editingRequested(event->reason());
}

void PaintedTranscriptBlockText::mousePressEvent(QMouseEvent *event)
{
    // A click in a window that is not active gives no keyboard focus until the window is activated: the click
    // itself asks for the editor then.
    if (!m_editor)
        emit editingRequested(Qt::MouseFocusReason);
    // Nobody took over.
    if (!m_editor) {
        event->ignore();
        return;
    }
    QWidget *viewport = m_editor->viewport();
    const QPointF position = viewport->mapFrom(window(), mapTo(window(), event->position()));
    QMouseEvent passed(event->type(), position, event->scenePosition(), event->globalPosition(), event->button(),
                       event->buttons(), event->modifiers(), event->pointingDevice());
    QCoreApplication::sendEvent(viewport, &passed);
    event->setAccepted(passed.isAccepted());
}

void PaintedTranscriptBlockText::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange) {
        m_layout.reset();
        updateGeometry();
    }
    QWidget::changeEvent(event);
}
