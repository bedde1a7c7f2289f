#pragma once

#include <QWidget>

#include <array>

// Lies over its parent and rounds it off: the corners outside a rectangle with rounded corners are painted in
// the window's colour, and a thin separator line is drawn along the rounded edge. It takes no mouse events,
// so everything under it works as if it were not there.
class RoundedBorderOverlay final : public QWidget {
    Q_OBJECT

public:
    RoundedBorderOverlay(qreal radius, QWidget *parent);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // The squares at the corners that hold the curves.
    std::array<QRect, 4> cornerSquares() const;

    qreal m_radius;
};
