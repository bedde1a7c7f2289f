#pragma once

#include <QWidget>

// A tile, card or panel of the archive screens: the control background in a rounded rectangle, optionally
// outlined. Colours are taken from the palette at paint time, so a switch between light and dark follows.
class RoundedPanel : public QWidget {
    Q_OBJECT

public:
    enum class Outline {
        none,
        // The foreground colour, barely visible: the edge of an ordinary card.
        subtle,
        // Orange, half strength: a card that needs a look.
        warning,
    };

    explicit RoundedPanel(int radius, QWidget *parent = nullptr);

    void setOutline(Outline outline);
    Outline outline() const { return m_outline; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_radius;
    Outline m_outline = Outline::none;
};
