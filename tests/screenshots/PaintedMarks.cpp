/*
 * Paints one widget through a paint engine that keeps no pixels and notes each text run and each
 * small one-colour image with its place and colour. QPainter reports its state changes to the
 * engine ahead of the drawing they affect, so the engine remembers the latest transform, pen and
 * opacity and reads them at each draw call. The device passes on the window's size, resolution and
 * pixel ratio, which decide where the drawing lands. Both the device and its engine write into the
 * list that the entry function owns and returns.
 */
#include "PaintedMarks.h"

#include <QFontInfo>
#include <QImage>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPixmap>
#include <QTextItem>
#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <optional>

namespace {

// A drawing counts as a symbol when nearly all of its visible pixels share one colour (the edges of a faint
// one differ a little in rounding): a tinted icon, not a picture or a colour swatch.
std::optional<QColor> oneColour(const QImage &source)
{
    // ARGB32 holds colours not multiplied by their alpha, so a half-transparent edge still
    // compares equal to the solid middle. It also makes each scan line an array of QRgb, as the
    // casts below need.
    const QImage image = source.convertToFormat(QImage::Format_ARGB32);
    QRgb strongest = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(line[x]) > qAlpha(strongest))
                strongest = line[x];
        }
    }
    // An empty or fully transparent image leaves the strongest alpha at 0 and ends here. Past this
    // point at least one pixel is visible.
    if (qAlpha(strongest) < 26)
        return std::nullopt;
    int visible = 0;
    int alike = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(line[x]) < 26)
                continue;
            ++visible;
            // Alpha is left out, so soft edges count as alike. Grey 100 against 108 gives 8 + 8 +
            // 8 = 24 and passes; 109 gives 27 and does not.
            const int distance = std::abs(qRed(line[x]) - qRed(strongest)) + std::abs(qGreen(line[x]) - qGreen(strongest))
                + std::abs(qBlue(line[x]) - qBlue(strongest));
            if (distance <= 24)
                ++alike;
        }
    }
    if (alike < visible * 9 / 10)
        return std::nullopt;
    return QColor::fromRgba(strongest);
}

class MarkRecorder final : public QPaintEngine {
public:
    // Placed rectangles are in device pixels, so the limit grows with the ratio: 96 at a ratio of
    // 2.
    MarkRecorder(PaintedMarks &marks, qreal ratio)
        : QPaintEngine(QPaintEngine::AllFeatures)
        , m_marks(marks)
        , m_symbolLimit(48 * ratio)
    {
    }

    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    Type type() const override { return QPaintEngine::User; }

    // Each call flags just what changed, so the other members must keep their earlier values.
    void updateState(const QPaintEngineState &state) override
    {
        if (state.state() & DirtyTransform)
            m_transform = state.transform();
        if (state.state() & DirtyPen)
            m_pen = state.pen().color();
        if (state.state() & DirtyOpacity)
            m_opacity = state.opacity();
    }

    void drawTextItem(const QPointF &origin, const QTextItem &item) override
    {
        // The origin lies on the baseline: with y 20, ascent 12 and descent 3, the rectangle runs
        // from 8 to 23 before the transform.
        const QRectF logical(origin.x(), origin.y() - item.ascent(), item.width(), item.ascent() + item.descent());
        // QFontInfo tells the size of the font really used, in points even where the font was set
        // in pixels.
        const QFontInfo shown(item.font());
        const qreal points = shown.pointSizeF();
        const bool isBold = shown.weight() >= QFont::Bold;
        m_marks.texts.append({m_transform.mapRect(logical), item.text(), withOpacity(m_pen),
                              points >= 18 || (isBold && points >= 14)});
    }

    void drawPixmap(const QRectF &target, const QPixmap &pixmap, const QRectF &source) override
    {
        drawImage(target, pixmap.toImage(), source, Qt::AutoColor);
    }

    void drawImage(const QRectF &target, const QImage &image, const QRectF &source,
                   Qt::ImageConversionFlags) override
    {
        // Symbols are small; a large drawing in one colour is a frame or a fill that a style keeps as a pixmap.
        const QRectF placed = m_transform.mapRect(target);
        if (placed.width() > m_symbolLimit || placed.height() > m_symbolLimit)
            return;
        if (const std::optional<QColor> colour = oneColour(image.copy(source.toAlignedRect())))
            m_marks.symbols.append({placed, withOpacity(*colour)});
    }

    // Shapes, lines and fills are read from the finished picture, not from here.
    void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
    void drawPolygon(const QPoint *, int, PolygonDrawMode) override {}
    // The engine claims every feature, painter paths included, so QPainter's base engine sends
    // rectangles and ellipses here and this override has to exist.
    void drawPath(const QPainterPath &) override {}

private:
    QColor withOpacity(QColor colour) const
    {
        // A pen of alpha 0.5 under an opacity of 0.5 is recorded with 0.25.
        colour.setAlphaF(float(colour.alphaF() * m_opacity));
        return colour;
    }

    PaintedMarks &m_marks;
    qreal m_symbolLimit;
    QTransform m_transform;
    QColor m_pen;
    qreal m_opacity = 1.0;
};

// A device as large as the widget's window, at the window's resolution and pixel ratio, that keeps no pixels.
class MarkDevice final : public QPaintDevice {
public:
    MarkDevice(const QWidget &window, PaintedMarks &marks)
        : m_size(window.size())
        , m_dpiX(window.logicalDpiX())
        , m_dpiY(window.logicalDpiY())
        , m_ratio(window.devicePixelRatioF())
        , m_engine(marks, m_ratio)
    {
    }

    QPaintEngine *paintEngine() const override { return &m_engine; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth: return m_size.width();
        case PdmHeight: return m_size.height();
        case PdmWidthMM: return qRound(m_size.width() * 25.4 / m_dpiX);
        case PdmHeightMM: return qRound(m_size.height() * 25.4 / m_dpiY);
        case PdmNumColors: return std::numeric_limits<int>::max();
        case PdmDepth: return 32;
        case PdmDpiX:
        case PdmPhysicalDpiX: return m_dpiX;
        case PdmDpiY:
        case PdmPhysicalDpiY: return m_dpiY;
        case PdmDevicePixelRatio: return qRound(m_ratio);
        // The scaled form carries the fraction that the whole-number ratio loses: 1.5 is rounded
        // to 2 above, but is 98304 here.
        case PdmDevicePixelRatioScaled: return qRound(m_ratio * devicePixelRatioFScale());
        }
        return 0;
    }

private:
    QSize m_size;
    int m_dpiX;
    int m_dpiY;
    qreal m_ratio;
    // Stays below m_ratio, which its constructor argument reads; mutable because paintEngine() is
    // const yet hands out a pointer for writing.
    mutable MarkRecorder m_engine;
};

} // namespace

PaintedMarks paintedMarks(QWidget &widget)
{
    // The order of declaration matters: the device refers to the marks, and the painter, destroyed
    // first, must end before its device goes.
    PaintedMarks marks;
    QWidget &window = *widget.window();
    MarkDevice device(window, marks);
    QPainter painter(&device);
    // The offset puts the marks in the window's coordinates, not the widget's own; the empty
    // region stands for the whole widget.
    widget.render(&painter, widget.mapTo(&window, QPoint()), QRegion(), {});
    return marks;
}
