#include "views/widgets/Style.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Sizes relative to the body text, as a desktop's type scale has them.
double scale(Style::TextStyle style)
{
    switch (style) {
    case Style::TextStyle::title: return 22.0 / 13.0;
    case Style::TextStyle::title2: return 17.0 / 13.0;
    case Style::TextStyle::title3: return 15.0 / 13.0;
    case Style::TextStyle::headline:
    case Style::TextStyle::body: return 1.0;
    case Style::TextStyle::callout: return 12.0 / 13.0;
    case Style::TextStyle::subheadline: return 11.0 / 13.0;
    case Style::TextStyle::caption:
    case Style::TextStyle::caption2: return 10.0 / 13.0;
    }
    return 1.0;
}

QColor blend(const QColor &from, const QColor &to, double amount)
{
    return QColor::fromRgbF(from.redF() + (to.redF() - from.redF()) * amount,
                            from.greenF() + (to.greenF() - from.greenF()) * amount,
                            from.blueF() + (to.blueF() - from.blueF()) * amount);
}

// The colour brought towards black, away from a light one, or towards white, away from a dark one, in small
// steps until the two read at the ratio: it keeps as much of its hue as the contrast allows.
QColor awayFrom(const QColor &moving, const QColor &fixed, double ratio = 4.5)
{
    const QColor towards = fixed.lightnessF() >= 0.5 ? QColor(Qt::black) : QColor(Qt::white);
    QColor adjusted = moving;
    for (double amount = 0.05; Style::contrastRatio(fixed, adjusted) < ratio && amount <= 1.0; amount += 0.05)
        adjusted = blend(moving, towards, amount);
    return adjusted;
}

// Tells of every change of the application's palette (a switch between light and dark): only the
// application itself hears of it for certain, so one watcher listens there for every follower.
class PaletteWatcher final : public QObject {
    Q_OBJECT

public:
    static PaletteWatcher &instance()
    {
        static PaletteWatcher *const watcher = new PaletteWatcher(qApp);
        return *watcher;
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == qApp && event->type() == QEvent::ApplicationPaletteChange)
            emit paletteChanged();
        return false;
    }

signals:
    void paletteChanged();

private:
    explicit PaletteWatcher(QObject *parent)
        : QObject(parent)
    {
        qApp->installEventFilter(this);
    }
};

// Keeps a widget's text in a colour worked out from the application's palette. Its own meta-object lets a
// widget's earlier follower be told apart from the widget's other children.
class ForegroundFollower final : public QObject {
    Q_OBJECT

public:
    using Colour = QColor (*)(const QPalette &);

    ForegroundFollower(QWidget *widget, Colour colour)
        : QObject(widget)
        , m_widget(widget)
        , m_colour(colour)
    {
        connect(&PaletteWatcher::instance(), &PaletteWatcher::paletteChanged, this, &ForegroundFollower::apply);
        apply();
    }

private:
    void apply()
    {
        QPalette palette = m_widget->palette();
        const QColor colour = m_colour(QApplication::palette());
        palette.setColor(QPalette::WindowText, colour);
        palette.setColor(QPalette::Text, colour);
        palette.setColor(QPalette::ButtonText, colour);
        m_widget->setPalette(palette);
    }

    QWidget *m_widget;
    Colour m_colour;
};

void stopFollowing(QWidget *widget)
{
    for (ForegroundFollower *earlier : widget->findChildren<ForegroundFollower *>(Qt::FindDirectChildrenOnly))
        delete earlier;
}

void followForeground(QWidget *widget, ForegroundFollower::Colour colour)
{
    stopFollowing(widget);
    new ForegroundFollower(widget, colour);
}

} // namespace

namespace Style {

QFont font(TextStyle style)
{
    QFont font = QApplication::font();
    const double base = font.pointSizeF() > 0 ? font.pointSizeF() : 10.0;
    font.setPointSizeF(std::max(7.0, base * scale(style)));
    if (style == TextStyle::title || style == TextStyle::title2 || style == TextStyle::title3
        || style == TextStyle::headline)
        font.setWeight(QFont::DemiBold);
    return font;
}

bool isDark(const QPalette &palette)
{
    return palette.color(QPalette::Window).lightnessF() < 0.5;
}

QColor secondaryText(const QPalette &palette)
{
    return blend(palette.color(QPalette::WindowText), palette.color(QPalette::Window), 0.4);
}

QColor warning(const QPalette &palette)
{
    return isDark(palette) ? QColor(0xff, 0xa3, 0x48) : QColor(0xb8, 0x41, 0x00);
}

QColor positive(const QPalette &palette)
{
    return isDark(palette) ? QColor(0x8f, 0xf0, 0xa4) : QColor(0x18, 0x73, 0x49);
}

QColor accent(const QPalette &palette)
{
    return palette.color(QPalette::Highlight);
}

QColor separator(const QPalette &palette)
{
    return withAlpha(palette.color(QPalette::WindowText), Alpha::line);
}

QColor controlEdge(const QPalette &palette)
{
    const QColor grounds[] = {palette.color(QPalette::Window), palette.color(QPalette::Base),
                              palette.color(QPalette::Button), controlBackground(palette)};
    const QColor window = palette.color(QPalette::Window);
    const QColor text = palette.color(QPalette::WindowText);
    // A little above 3 keeps it there however the edge's pixels are rounded.
    const auto readsOnEvery = [&](const QColor &edge) {
        return std::ranges::all_of(grounds, [&](const QColor &ground) { return contrastRatio(edge, ground) >= 3.1; });
    };
    for (double amount = 0.2; amount < 1.0; amount += 0.02) {
        const QColor edge = blend(window, text, amount);
        if (readsOnEvery(edge))
            return edge;
    }
    return text;
}

QColor warningEdge(const QPalette &palette)
{
    return warning(palette);
}

QColor controlBackground(const QPalette &palette)
{
    return blend(palette.color(QPalette::Window), palette.color(QPalette::Base), 0.6);
}

QColor windowBackground(const QPalette &palette)
{
    return palette.color(QPalette::Window);
}

QColor accentTint(const QPalette &palette)
{
    return withAlpha(accent(palette), Alpha::tint);
}

QColor textOnFill()
{
    return Qt::white;
}

QColor withAlpha(QColor colour, double alpha)
{
    colour.setAlphaF(float(colour.alphaF() * alpha));
    return colour;
}

double contrastRatio(const QColor &first, const QColor &second)
{
    const auto luminance = [](const QColor &colour) {
        const auto linear = [](double channel) {
            return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) + 0.0722 * linear(colour.blueF());
    };
    const double one = luminance(first);
    const double other = luminance(second);
    return (std::max(one, other) + 0.05) / (std::min(one, other) + 0.05);
}

QColor fillUnder(const QColor &text, const QColor &fill)
{
    return awayFrom(fill, text);
}

QColor readableOn(const QColor &text, const QColor &background)
{
    return awayFrom(text, background);
}

QColor composited(const QColor &over, const QColor &under)
{
    return blend(under, QColor(over.rgb()), over.alphaF());
}

QColor focusRing(const QPalette &palette)
{
    const QColor accent = Style::accent(palette);
    const QColor base = palette.color(QPalette::Base);
    const QColor window = palette.color(QPalette::Window);
    // A ring is drawn on the window, in a field or list, on a card, on a selected turn and on a tinted panel.
    const QColor surfaces[] = {
        window,
        base,
        controlBackground(palette),
        composited(withAlpha(accent, Alpha::faint), base),
        composited(accentTint(palette), window),
    };
    // The surfaces of one palette are all light or all dark, so the accent moves the same way from each: the
    // surface it must move furthest from decides for all of them.
    QColor ring = accent;
    for (const QColor &surface : surfaces) {
        const QColor away = awayFrom(accent, surface, 3.0);
        if (contrastRatio(away, accent) > contrastRatio(ring, accent))
            ring = away;
    }
    return ring;
}

void keepPlaceholderTextReadable()
{
    const auto readable = [] {
        QPalette palette = QApplication::palette();
        bool changed = false;
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
            const QColor field = palette.color(group, QPalette::Base);
            if (contrastRatio(composited(palette.color(group, QPalette::PlaceholderText), field), field) >= 4.5)
                continue;
            // Secondary text, as the placeholder is, drawn in the field.
            const QColor placeholder = blend(palette.color(group, QPalette::Text), field, 0.4);
            palette.setColor(group, QPalette::PlaceholderText, readableOn(placeholder, field));
            changed = true;
        }
        // Setting it tells of a change of palette once more, which then finds nothing to change.
        if (changed)
            QApplication::setPalette(palette);
    };
    readable();
    static bool isFollowing = false;
    if (!std::exchange(isFollowing, true))
        QObject::connect(&PaletteWatcher::instance(), &PaletteWatcher::paletteChanged, qApp, readable);
}

void apply(QWidget *label, TextStyle style, bool secondary)
{
    label->setFont(font(style));
    if (secondary)
        makeSecondary(label);
}

void makeSecondary(QWidget *widget)
{
    followForeground(widget, &secondaryText);
}

void makeWarning(QWidget *widget)
{
    followForeground(widget, &warning);
}

void makePlain(QWidget *widget)
{
    stopFollowing(widget);
    widget->setPalette(QPalette());
}

} // namespace Style

#include "Style.moc"
