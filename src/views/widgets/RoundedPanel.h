#pragma once

#include <QColor>
#include <QPalette>
#include <QWidget>

class QPainter;

// A tile, card, box or bar drawn as a rounded rectangle, optionally outlined. Its colours are taken from the
// palette at each paint, so a switch between light and dark follows.
class RoundedPanel : public QWidget {
    Q_OBJECT

public:
    using Fill = QColor (*)(const QPalette &);

    enum class Outline {
        none,
        // The foreground colour, barely visible: the edge of an ordinary card.
        subtle,
        // The edge of a control: a bar that floats over content.
        control,
        // Orange: a card that needs a look.
        warning,
    };

    RoundedPanel(Fill fill, int radius, QWidget *parent = nullptr);

    void setFill(Fill fill);
    Fill fill() const { return m_fill; }
    void setOutline(Outline outline);
    Outline outline() const { return m_outline; }

    static QColor outlineColour(Outline outline, const QPalette &palette);
    // The same shape for what paints itself (a list's delegate): an outlined shape keeps its line on whole
    // pixels, so the outline stays sharp. A card whose outline comes and goes keeps one shape when it is
    // outlined in a transparent colour while it has none.
    static void paint(QPainter &painter, const QRect &bounds, const QColor &fill, qreal radius,
                      const QColor &outline = QColor(), qreal outlineWidth = 1);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Fill m_fill;
    int m_radius;
    Outline m_outline = Outline::none;
};
