#pragma once

#include <QColor>
#include <QPalette>
#include <QWidget>

// A panel drawn as a rounded rectangle of a colour taken from the palette at each paint: the cards and boxes
// of the inspectors.
class InspectorPanel : public QWidget {
    Q_OBJECT

public:
    using Fill = QColor (*)(const QPalette &);

    InspectorPanel(Fill fill, double opacity, QWidget *parent = nullptr);

    void setFill(Fill fill, double opacity);
    Fill fill() const { return m_fill; }
    double opacity() const { return m_opacity; }

    static constexpr double cornerRadius = 8;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Fill m_fill;
    double m_opacity;
};
