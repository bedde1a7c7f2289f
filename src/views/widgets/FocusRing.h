#pragma once

#include <QWidget>

// The ring that shows which control has the keyboard, in every window of the application. Styles draw focus
// marks of their own, in their own colours: on a selected segment, or around a field in a dark palette, they
// hardly show. The ring is drawn just outside the control, in a colour that reads at 3:1 against whatever the
// control stands on, and follows the control wherever it moves, scrolls or grows. Where the room around the
// control ends (a scrolling area's edge, the window's), the ring runs just inside the control instead.
class FocusRing final : public QWidget {
    Q_OBJECT

public:
    static constexpr int thickness = 2;
    // The room between the control's edge and the ring.
    static constexpr int gap = 1;

    // Starts showing the ring around whichever control has the keyboard; later calls change nothing.
    static void followKeyboard();

    explicit FocusRing(QWidget *parent);

    // Stands over the rectangle of its parent, drawn but where other controls stand in it: a ring never runs
    // over a neighbour closer to the control than the ring's room (a segment beside a segment).
    void surround(const QRect &rect, const QRegion &leftOut);

protected:
    void paintEvent(QPaintEvent *event) override;
};
