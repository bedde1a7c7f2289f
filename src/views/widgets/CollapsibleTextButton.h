#pragma once

#include <QPushButton>

// A push button that can draw its symbol alone where its bar is short of room. Its text stays its text (its
// accessible name and what the tooltip repeats), so only the drawing and the size it asks for change.
class CollapsibleTextButton final : public QPushButton {
    Q_OBJECT

public:
    CollapsibleTextButton(const QIcon &icon, const QString &text, QWidget *parent = nullptr);

    void setTextCollapsed(bool collapsed);
    bool isTextCollapsed() const { return m_textCollapsed; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    // A collapsed button's tooltip leads with its text, which is no longer drawn.
    bool event(QEvent *event) override;

private:
    QStyleOptionButton shownOption() const;

    bool m_textCollapsed = false;
};
