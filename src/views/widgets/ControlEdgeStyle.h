#pragma once

#include <QProxyStyle>
#include <QString>

class QStyleOptionToolButton;

// The application's style, with the edges of text fields and buttons drawn in a colour that reads at 3:1 against
// the window and against their own fill, a menu button's arrow standing in a room of its own at the button's end
// rather than against its edge and its title, and check boxes and radio buttons as large as the text beside them.
// The styles' own edges are a shade of the window's colour: faint in a light palette and all but gone in a dark
// one, where an unfocused field is an invisible box; and their boxes keep one size at any font.
class ControlEdgeStyle final : public QProxyStyle {
    Q_OBJECT

public:
    // A new one over a new style of the kind the application draws with.
    static ControlEdgeStyle *create();
    // The application draws with one over the style it has now; asked again, nothing changes.
    static void useForApplication();

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                            const QWidget *widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &contentsSize,
                           const QWidget *widget = nullptr) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption *option = nullptr,
                    const QWidget *widget = nullptr) const override;

private:
    // The room between a menu button's arrow and what stands on either side of it: its title and its edge.
    static constexpr int arrowGap = 4;

    int arrowSide(const QStyleOptionToolButton &button, const QWidget *widget) const;
    // Over a new style made by the factory under that name.
    explicit ControlEdgeStyle(const QString &baseName);
};
