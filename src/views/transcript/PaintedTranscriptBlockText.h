#pragma once

#include "views/transcript/TranscriptBlockTextLayout.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class QAbstractScrollArea;

// A turn's text drawn just as its editor shows it, for the many turns that nobody is editing: a screenful of
// turns opens several times faster without an editor each. It takes the keyboard as the editor would (a click,
// Tab or Shift+Tab, a programmatic focus) and at once asks for the editor, which takes over in its place; the
// click that began it is passed on, so the caret lands where the user clicked and a drag selects from there.
class PaintedTranscriptBlockText final : public QWidget {
    Q_OBJECT

public:
    explicit PaintedTranscriptBlockText(QWidget *parent = nullptr);

    const QString &text() const { return m_text; }
    void setText(const QString &text);
    const QString &placeholder() const { return m_placeholder; }
    // The editor's placeholder, with the accessible name the editor would have.
    void setPlaceholder(const QString &placeholder);

    // Only the editor's own scroll bar can show a text taller than the editor may grow.
    bool needsScrollBar(int width) const;
    // The editor that took over in this text's place: the press that began it goes there, and this text goes.
    // Hidden, it no longer holds the mouse: the rest of a click or a drag goes to the editor now under it.
    void handOverTo(QAbstractScrollArea *editor);

    // The editor's sizing: its text and insets, between its minimum and maximum height.
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // The text took the keyboard, for the reason given: its editor should take over and take the keyboard.
    void editingRequested(Qt::FocusReason reason);

protected:
    void paintEvent(QPaintEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    const TranscriptBlockTextLayout &layoutAt(int width) const;

    QString m_text;
    QString m_placeholder;
    // The text laid out at the width it was last asked at, until the text or the font changes.
    mutable std::optional<TranscriptBlockTextLayout> m_layout;
    QPointer<QAbstractScrollArea> m_editor;
};
