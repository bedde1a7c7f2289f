#include "LayoutCheck.h"

#include "PaintedMarks.h"
#include "views/widgets/FocusRing.h"
#include "views/widgets/RoundedPanel.h"
#include "views/widgets/Style.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QToolButton>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QRegion>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTextEdit>

#include <algorithm>

namespace {

constexpr double textContrast = 4.5;
constexpr double largeTextContrast = 3.0;
constexpr double edgeContrast = 3.0;

QString describe(const QWidget &widget)
{
    QString text;
    if (const auto *label = qobject_cast<const QLabel *>(&widget))
        text = label->text();
    else if (const auto *button = qobject_cast<const QAbstractButton *>(&widget))
        text = button->text();
    if (text.isEmpty())
        text = widget.accessibleName();
    if (text.isEmpty())
        text = widget.objectName();
    QString name = QString::fromLatin1(widget.metaObject()->className());
    if (!text.isEmpty())
        name += QStringLiteral(" \"") + text.left(40) + QLatin1Char('"');
    if (const QWidget *parent = widget.parentWidget())
        name += QStringLiteral(" in ") + QString::fromLatin1(parent->metaObject()->className());
    return name;
}

QString ratioText(double ratio, const QColor &foreground, const QColor &background)
{
    return QStringLiteral("%1:1 (%2 on %3)")
        .arg(ratio, 0, 'f', 2)
        .arg(foreground.name(), background.name());
}

// Widgets whose text runs on past their edge by design: it scrolls inside them.
bool scrollsItsText(const QWidget &widget)
{
    for (const QWidget *own = &widget; own; own = own->parentWidget()) {
        if (qobject_cast<const QLineEdit *>(own) || qobject_cast<const QAbstractSpinBox *>(own)
            || qobject_cast<const QTextEdit *>(own) || qobject_cast<const QPlainTextEdit *>(own))
            return true;
        if (own->isWindow())
            break;
    }
    return false;
}

// Widgets that wrap their text at their width: it scrolls up and down inside them, but never runs on past their
// right edge, where a scroll bar of their own would stand over it.
bool wrapsItsText(const QWidget &widget)
{
    for (const QWidget *own = &widget; own && !own->isWindow(); own = own->parentWidget()) {
        if (const auto *edit = qobject_cast<const QPlainTextEdit *>(own))
            return edit->lineWrapMode() != QPlainTextEdit::NoWrap;
        if (const auto *edit = qobject_cast<const QTextEdit *>(own))
            return edit->lineWrapMode() != QTextEdit::NoWrap;
    }
    return false;
}

// The viewport of a scrolling area: what it holds may stand outside it, scrolled away.
bool isScrolledViewport(const QWidget &widget)
{
    const auto *area = qobject_cast<const QAbstractScrollArea *>(widget.parentWidget());
    return area && area->viewport() == &widget;
}

// Whether the widget stands inside a scrolling area's viewport, where it may be scrolled out of sight.
bool mayBeScrolledAway(const QWidget &widget)
{
    for (const QWidget *own = widget.parentWidget(); own && !own->isWindow(); own = own->parentWidget()) {
        if (isScrolledViewport(*own))
            return true;
    }
    return false;
}

// A control whose edge tells where it is: a framed field or box, a button drawn with a panel, and a panel whose
// outline sets it apart. A borderless button is its symbol or its text alone, which are checked as such.
bool hasEdgeToSee(const QWidget &widget)
{
    if (const auto *field = qobject_cast<const QLineEdit *>(&widget)) {
        const QWidget *parent = widget.parentWidget();
        return field->hasFrame() && !qobject_cast<const QComboBox *>(parent)
            && !qobject_cast<const QAbstractSpinBox *>(parent);
    }
    if (const auto *box = qobject_cast<const QComboBox *>(&widget))
        return box->hasFrame();
    if (const auto *spinBox = qobject_cast<const QAbstractSpinBox *>(&widget))
        return spinBox->hasFrame();
    if (const auto *button = qobject_cast<const QPushButton *>(&widget))
        return !button->isFlat();
    if (const auto *button = qobject_cast<const QToolButton *>(&widget))
        return !button->autoRaise();
    if (const auto *panel = qobject_cast<const RoundedPanel *>(&widget))
        return panel->outline() == RoundedPanel::Outline::control || panel->outline() == RoundedPanel::Outline::warning;
    return false;
}

class PictureReader {
public:
    explicit PictureReader(QImage picture)
        : m_picture(std::move(picture).convertToFormat(QImage::Format_RGB32))
    {
    }

    QRect bounds() const { return m_picture.rect(); }

    // The colour most of the area is painted in, but the text's own: what the text stands on, however much
    // of a short word's box its letters fill.
    QColor commonColour(const QRect &area, const QColor &text) const
    {
        QHash<QRgb, int> counts;
        const QRect inside = area & m_picture.rect();
        for (int y = inside.top(); y <= inside.bottom(); ++y) {
            const auto *line = reinterpret_cast<const QRgb *>(m_picture.constScanLine(y));
            for (int x = inside.left(); x <= inside.right(); ++x) {
                if ((line[x] & 0xffffff) != (text.rgb() & 0xffffff))
                    ++counts[line[x]];
            }
        }
        return mostCommon(counts);
    }

    // The colour most of a band just outside the area is painted in, but where something drawn over the window
    // stands (the ring around the control with the keyboard): what a symbol or a control stands on.
    QColor surroundingColour(const QRect &area, const QRegion &over = {}) const
    {
        QHash<QRgb, int> counts;
        const QRect outer = area.adjusted(-2, -2, 2, 2) & m_picture.rect();
        for (int y = outer.top(); y <= outer.bottom(); ++y) {
            const auto *line = reinterpret_cast<const QRgb *>(m_picture.constScanLine(y));
            for (int x = outer.left(); x <= outer.right(); ++x) {
                if (!area.contains(x, y) && !over.contains(QPoint(x, y)))
                    ++counts[line[x]];
            }
        }
        return mostCommon(counts);
    }

    QColor at(int x, int y) const
    {
        return m_picture.rect().contains(x, y) ? QColor(m_picture.pixel(x, y)) : QColor();
    }

private:
    static QColor mostCommon(const QHash<QRgb, int> &counts)
    {
        if (counts.isEmpty())
            return {};
        auto common = counts.cbegin();
        for (auto count = counts.cbegin(); count != counts.cend(); ++count) {
            if (count.value() > common.value())
                common = count;
        }
        return QColor::fromRgb(common.key());
    }

    QImage m_picture;
};

QColor composed(const QColor &over, const QColor &under)
{
    const double alpha = over.alphaF();
    return QColor::fromRgbF(float(over.redF() * alpha + under.redF() * (1 - alpha)),
                            float(over.greenF() * alpha + under.greenF() * (1 - alpha)),
                            float(over.blueF() * alpha + under.blueF() * (1 - alpha)));
}

class WindowCheck {
public:
    WindowCheck(QWidget &window, QSize screen, int titleBarHeight)
        : m_window(window)
        , m_screen(screen)
        , m_titleBarHeight(titleBarHeight)
        , m_ratio(window.devicePixelRatioF())
        , m_picture(window.grab().toImage())
        , m_focusRings(focusRings())
    {
    }

    QStringList faults()
    {
        checkPlacement();
        // A sheet's widgets are the sheet's, checked with it as their window.
        for (QWidget *widget : m_window.findChildren<QWidget *>()) {
            if (widget->window() != &m_window || !widget->isVisible())
                continue;
            const QRect shown = widget->width() > 0 && widget->height() > 0 ? shownRect(*widget) : QRect();
            if (shown.isEmpty()) {
                checkHiddenByLayout(*widget);
                continue;
            }
            checkInsideParent(*widget);
            checkOverlaps(*widget);
            checkPaintedMarks(*widget, shown);
            if (!widget->isEnabled())
                continue;
            if (qobject_cast<QCheckBox *>(widget) || qobject_cast<QRadioButton *>(widget))
                checkIndicatorEdge(*static_cast<QAbstractButton *>(widget));
            else if (hasEdgeToSee(*widget))
                checkControlEdge(*widget, shown);
        }
        return m_faults;
    }

private:
    void fault(const QString &text)
    {
        if (!m_faults.contains(text))
            m_faults.append(text);
    }

    QRect toDevice(const QRect &logical) const
    {
        return QRectF(QPointF(logical.topLeft()) * m_ratio, QSizeF(logical.size()) * m_ratio).toAlignedRect();
    }

    // Where the window shows the ring around the control with the keyboard, in device pixels. The ring is drawn
    // over what the control stands on, not part of it: read as the control's surroundings, it would stand in for
    // them in every figure measured against them.
    QRegion focusRings() const
    {
        QRegion rings;
        for (const FocusRing *ring : m_window.findChildren<FocusRing *>()) {
            if (ring->window() != &m_window || !ring->isVisible())
                continue;
            const QRegion band = ring->mask().isEmpty() ? QRegion(ring->rect()) : ring->mask();
            for (const QRect &rect : band.translated(ring->mapTo(&m_window, QPoint())))
                rings += toDevice(rect);
        }
        return rings;
    }

    // The widget's rectangle in the window as far as its parents let it show, in device pixels.
    QRect shownRect(const QWidget &widget) const
    {
        QRect shown(widget.mapTo(&m_window, QPoint()), widget.size());
        for (const QWidget *parent = widget.parentWidget(); parent && parent != &m_window;
             parent = parent->parentWidget())
            shown &= QRect(parent->mapTo(&m_window, QPoint()), parent->size());
        return toDevice(shown & m_window.rect());
    }

    void checkPlacement()
    {
        // Without a window manager nothing frames the window: a title bar of the usual height stands in.
        QSize framed = m_window.frameGeometry().size();
        if (framed == m_window.size())
            framed.rheight() += m_titleBarHeight;
        if (framed.width() > m_screen.width() || framed.height() > m_screen.height())
            fault(QStringLiteral("%1 with its frame is %2x%3, larger than the %4x%5 screen")
                      .arg(describe(m_window))
                      .arg(framed.width())
                      .arg(framed.height())
                      .arg(m_screen.width())
                      .arg(m_screen.height()));
    }

    // A widget shown but given no room, or laid out wholly where its parents cut it off (a row wrapped onto a
    // line its parent has no height for), is lost to the user as surely as one cut in half. Only what a
    // scrolling area holds may lie out of sight.
    void checkHiddenByLayout(const QWidget &widget)
    {
        if (mayBeScrolledAway(widget) || widget.sizeHint().isEmpty())
            return;
        fault(QStringLiteral("%1 is shown but hidden by its layout: it has %2x%3 at (%4,%5), none of it within its "
                             "parents")
                  .arg(describe(widget))
                  .arg(widget.width())
                  .arg(widget.height())
                  .arg(widget.x())
                  .arg(widget.y()));
    }

    void checkInsideParent(const QWidget &widget)
    {
        const QWidget *parent = widget.parentWidget();
        if (!parent || isScrolledViewport(*parent) || qobject_cast<const QMenu *>(parent))
            return;
        if (!parent->rect().adjusted(-1, -1, 1, 1).contains(widget.geometry()))
            fault(QStringLiteral("%1 lies partly outside its %2").arg(describe(widget), parent == &m_window
                                                                                            ? QStringLiteral("window")
                                                                                            : QStringLiteral("parent")));
    }

    void checkOverlaps(const QWidget &widget)
    {
        // Layouts never stack their widgets; a widget laid over others on purpose lets the mouse through or
        // floats over a scrolling area.
        const QWidget *parent = widget.parentWidget();
        if (!parent || isScrolledViewport(*parent) || widget.testAttribute(Qt::WA_TransparentForMouseEvents))
            return;
        for (const QObject *child : parent->children()) {
            const auto *sibling = qobject_cast<const QWidget *>(child);
            if (!sibling || sibling == &widget)
                continue;
            if (sibling->isWindow() || !sibling->isVisible() || sibling->testAttribute(Qt::WA_TransparentForMouseEvents)
                || qobject_cast<const QAbstractScrollArea *>(sibling) || qobject_cast<const QAbstractScrollArea *>(&widget))
                continue;
            // Each pair once.
            if (parent->children().indexOf(child) < parent->children().indexOf(&widget))
                continue;
            const QRect both = widget.geometry() & sibling->geometry();
            if (both.width() > 1 && both.height() > 1)
                fault(QStringLiteral("%1 overlaps %2").arg(describe(widget), describe(*sibling)));
        }
    }

    void checkPaintedMarks(QWidget &widget, const QRect &shown)
    {
        const PaintedMarks marks = paintedMarks(widget);
        const QRect own = toDevice(QRect(widget.mapTo(&m_window, QPoint()), widget.size()));
        const bool checksCut = !scrollsItsText(widget);
        const bool checksWidth = checksCut || wrapsItsText(widget);
        const bool checksHeight = checksCut && !isScrolledViewport(widget);
        const int slack = qRound(2 * m_ratio);
        for (const PaintedText &text : marks.texts) {
            const QRect rect = text.rect.toAlignedRect();
            // A line drawn wholly outside its widget is cut off as surely as one half outside.
            const QRect visible = rect & shown;
            const QString what = text.text.isEmpty() ? describe(widget)
                                                      : QStringLiteral("\"%1\" in %2").arg(text.text.left(40), describe(widget));
            if ((checksWidth && (rect.left() < own.left() - slack || rect.right() > own.right() + slack))
                || (checksHeight && (rect.top() < own.top() - slack || rect.bottom() > own.bottom() + slack)))
                fault(QStringLiteral("text %1 is cut off: it needs %2x%3 at (%4,%5), the widget has %6x%7 at (%8,%9)")
                          .arg(what)
                          .arg(rect.width())
                          .arg(rect.height())
                          .arg(rect.x())
                          .arg(rect.y())
                          .arg(own.width())
                          .arg(own.height())
                          .arg(own.x())
                          .arg(own.y()));
            // A line scrolled all but out of sight shows a sliver of its letters over whatever stands at the
            // viewport's edge; it is read, and measured, once it is scrolled in.
            if (visible.height() * 2 < rect.height() || !widget.isEnabled())
                continue;
            const QColor background = m_picture.commonColour(visible, text.colour);
            // Selected text in a field keeps the colours of the user's own palette for a selection.
            if (!checksCut && background == widget.palette().color(QPalette::Highlight))
                continue;
            const QColor foreground = composed(text.colour, background);
            const double ratio = Style::contrastRatio(foreground, background);
            const double least = text.isLarge ? largeTextContrast : textContrast;
            if (ratio < least)
                fault(QStringLiteral("text %1 reads at %2, needs %3:1")
                          .arg(what, ratioText(ratio, foreground, background))
                          .arg(least));
        }
        if (!widget.isEnabled())
            return;
        for (const PaintedSymbol &symbol : marks.symbols) {
            const QRect rect = symbol.rect.toAlignedRect();
            if ((rect & shown).isEmpty())
                continue;
            const QColor background = m_picture.surroundingColour(rect, m_focusRings);
            const QColor foreground = composed(symbol.colour, background);
            const double ratio = Style::contrastRatio(foreground, background);
            if (ratio < edgeContrast)
                fault(QStringLiteral("a symbol in %1 reads at %2, needs %3:1")
                          .arg(describe(widget), ratioText(ratio, foreground, background))
                          .arg(edgeContrast));
        }
    }

    struct WeakestEdge {
        double ratio = 21.0;
        QColor edge;
        QColor background;
    };

    // The edge of a box against what it stands on, read where the edge crosses the box's middle on each side:
    // the strongest colour a few pixels in from each side, the weakest side counting.
    WeakestEdge weakestEdge(const QRect &box) const
    {
        WeakestEdge weakest;
        weakest.background = m_picture.surroundingColour(box, m_focusRings);
        const QPoint centre = box.center();
        const int depth = qRound(3 * m_ratio);
        const QPoint starts[] = {{box.left(), centre.y()}, {box.right(), centre.y()}, {centre.x(), box.top()},
                                 {centre.x(), box.bottom()}};
        const QPoint inwards[] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
        for (int side = 0; side < 4; ++side) {
            double strongest = 1.0;
            QColor edge;
            for (int step = 0; step <= depth; ++step) {
                const QPoint at = starts[side] + inwards[side] * step;
                const QColor colour = m_picture.at(at.x(), at.y());
                if (colour.isValid() && Style::contrastRatio(colour, weakest.background) > strongest) {
                    strongest = Style::contrastRatio(colour, weakest.background);
                    edge = colour;
                }
            }
            if (strongest < weakest.ratio) {
                weakest.ratio = strongest;
                weakest.edge = edge.isValid() ? edge : weakest.background;
            }
        }
        return weakest;
    }

    void checkIndicatorEdge(const QAbstractButton &button)
    {
        QStyleOptionButton option;
        option.initFrom(&button);
        const bool isCheckBox = qobject_cast<const QCheckBox *>(&button);
        const QRect indicator = button.style()->subElementRect(
            isCheckBox ? QStyle::SE_CheckBoxIndicator : QStyle::SE_RadioButtonIndicator, &option, &button);
        const QRect box = toDevice(QRect(button.mapTo(&m_window, indicator.topLeft()), indicator.size()));
        const WeakestEdge weakest = weakestEdge(box);
        if (weakest.ratio < edgeContrast)
            fault(QStringLiteral("the edge of %1's box reads at %2, needs %3:1")
                      .arg(describe(button), ratioText(weakest.ratio, weakest.edge, weakest.background))
                      .arg(edgeContrast));
    }

    // A field, a button or an outlined panel against what it stands on: its edge, or its fill where that
    // stands out by itself.
    void checkControlEdge(const QWidget &widget, const QRect &shown)
    {
        // Only where it is shown whole: a part scrolled away has its edge elsewhere.
        const QRect box = toDevice(QRect(widget.mapTo(&m_window, QPoint()), widget.size()));
        if (shown != box)
            return;
        const WeakestEdge weakest = weakestEdge(box);
        if (weakest.ratio < edgeContrast)
            fault(QStringLiteral("the edge of %1 reads at %2, needs %3:1")
                      .arg(describe(widget), ratioText(weakest.ratio, weakest.edge, weakest.background))
                      .arg(edgeContrast));
    }

    QWidget &m_window;
    QSize m_screen;
    int m_titleBarHeight;
    qreal m_ratio;
    PictureReader m_picture;
    QRegion m_focusRings;
    QStringList m_faults;
};

} // namespace

QStringList layoutFaults(QWidget &window, QSize screen, int titleBarHeight)
{
    return WindowCheck(window, screen, titleBarHeight).faults();
}
