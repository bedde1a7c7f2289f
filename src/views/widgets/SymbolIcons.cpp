/*
 * Turns a symbol name into an icon painted in one colour. A table pairs each known name with a
 * theme icon and a drawing of our own; only the shape of the one found is used. icon() passes name
 * and tint to sharedIcon, which keeps one QIcon per pair and on a miss wraps the source from
 * readSourceIcon in a TintedIconEngine. When Qt paints, the engine settles the colour and reuses
 * or makes the drawing. The shared hash has no lock, so icons are asked for on the GUI thread.
 * useDesktopIconTheme belongs before the first icon, since icons already handed out keep their
 * source.
 */
#include "views/widgets/SymbolIcons.h"

#include <QGuiApplication>
#include <QHash>
#include <QIconEngine>
#include <QImage>
#include <QPainter>
#include <QPalette>

#include <algorithm>
#include <cmath>

namespace {

// Both names point at string literals, so the table can hold bare pointers for as long as the
// program runs. They are read as Latin-1.
struct SymbolIcon {
    const char *themeName;
    // One of our drawings in resources/icons.
    const char *fallback;
};

// The one place where symbol names are known: readSourceIcon takes the source from it and
// themeIconName the freedesktop name, so a new symbol needs only a row here and, for a new
// fallback, its drawing in the resources.
const QHash<QString, SymbolIcon> &symbolTable()
{
    // Built on the first call and constant from then on. Several symbols may share a drawing:
    // "clock" and "timer" both fall back to "clock", though their theme icons differ.
    static const QHash<QString, SymbolIcon> table{
        {QStringLiteral("arrow.clockwise"), {"view-refresh-symbolic", "refresh"}},
        {QStringLiteral("arrow.down.circle"), {"folder-download-symbolic", "download"}},
        {QStringLiteral("arrow.triangle.2.circlepath"), {"emblem-synchronizing-symbolic", "refresh"}},
        {QStringLiteral("arrow.uturn.backward"), {"edit-undo-symbolic", "undo"}},
        {QStringLiteral("bookmark.badge.plus"), {"bookmark-new-symbolic", "bookmark"}},
        {QStringLiteral("bookmark.fill"), {"user-bookmarks-symbolic", "bookmark"}},
        {QStringLiteral("bubble.left.and.bubble.right"), {"chat-message-new-symbolic", "chat"}},
        {QStringLiteral("captions.bubble"), {"media-view-subtitles-symbolic", "chat"}},
        {QStringLiteral("character.bubble"), {"preferences-desktop-locale-symbolic", "chat"}},
        {QStringLiteral("checkmark"), {"object-select-symbolic", "check"}},
        {QStringLiteral("checkmark.circle"), {"emblem-ok-symbolic", "check"}},
        {QStringLiteral("checkmark.circle.fill"), {"emblem-ok-symbolic", "check"}},
        {QStringLiteral("checkmark.seal"), {"emblem-default-symbolic", "check"}},
        {QStringLiteral("checkmark.square.fill"), {"checkbox-checked-symbolic", "check"}},
        {QStringLiteral("chevron.left"), {"go-previous-symbolic", "back"}},
        {QStringLiteral("chevron.right"), {"go-next-symbolic", "forward"}},
        {QStringLiteral("circle"), {"radio-symbolic", "circle"}},
        {QStringLiteral("clock"), {"document-open-recent-symbolic", "clock"}},
        {QStringLiteral("clock.badge.questionmark"), {"document-open-recent-symbolic", "clock"}},
        {QStringLiteral("doc.badge.ellipsis"), {"document-properties-symbolic", "document"}},
        {QStringLiteral("doc.plaintext"), {"format-text-plaintext-symbolic", "document"}},
        {QStringLiteral("doc.richtext"), {"format-text-rich-symbolic", "document"}},
        {QStringLiteral("doc.text"), {"text-x-generic-symbolic", "document"}},
        {QStringLiteral("doc.text.fill"), {"text-x-generic-symbolic", "document"}},
        {QStringLiteral("doc.text.magnifyingglass"), {"x-office-document-symbolic", "document"}},
        {QStringLiteral("ellipsis.circle"), {"view-more-symbolic", "more"}},
        {QStringLiteral("exclamationmark.triangle"), {"dialog-warning-symbolic", "warning"}},
        {QStringLiteral("exclamationmark.triangle.fill"), {"dialog-warning-symbolic", "warning"}},
        {QStringLiteral("externaldrive.badge.exclamationmark"), {"drive-harddisk-symbolic", "drive"}},
        {QStringLiteral("externaldrive.fill.badge.checkmark"), {"drive-harddisk-symbolic", "drive"}},
        {QStringLiteral("folder"), {"folder-symbolic", "folder"}},
        {QStringLiteral("folder.badge.gearshape"), {"folder-symbolic", "folder"}},
        {QStringLiteral("folder.badge.plus"), {"folder-new-symbolic", "folder"}},
        {QStringLiteral("heart.text.square"), {"emblem-favorite-symbolic", "health"}},
        {QStringLiteral("info.circle"), {"dialog-information-symbolic", "info"}},
        {QStringLiteral("internaldrive"), {"drive-harddisk-symbolic", "drive"}},
        {QStringLiteral("largecircle.fill.circle"), {"radio-checked-symbolic", "radio-checked"}},
        {QStringLiteral("line.3.horizontal.decrease.circle"), {"view-filter-symbolic", "filter"}},
        {QStringLiteral("magnifyingglass"), {"edit-find-symbolic", "search"}},
        {QStringLiteral("minus.circle"), {"list-remove-symbolic", "remove"}},
        {QStringLiteral("pause.fill"), {"media-playback-pause-symbolic", "pause"}},
        {QStringLiteral("paperclip"), {"mail-attachment-symbolic", "attachment"}},
        {QStringLiteral("person.2"), {"system-users-symbolic", "people"}},
        {QStringLiteral("person.2.badge.minus"), {"system-users-symbolic", "people"}},
        {QStringLiteral("person.badge.plus"), {"contact-new-symbolic", "person"}},
        {QStringLiteral("person.crop.circle"), {"avatar-default-symbolic", "person"}},
        {QStringLiteral("person.crop.circle.badge.plus"), {"contact-new-symbolic", "person"}},
        {QStringLiteral("person.crop.circle.fill"), {"avatar-default-symbolic", "person"}},
        {QStringLiteral("play.circle"), {"media-playback-start-symbolic", "play"}},
        {QStringLiteral("play.circle.fill"), {"media-playback-start-symbolic", "play"}},
        {QStringLiteral("play.fill"), {"media-playback-start-symbolic", "play"}},
        {QStringLiteral("play.rectangle"), {"video-x-generic-symbolic", "video"}},
        {QStringLiteral("play.slash"), {"media-playback-stop-symbolic", "video"}},
        {QStringLiteral("questionmark.circle"), {"dialog-question-symbolic", "info"}},
        {QStringLiteral("safari"), {"web-browser-symbolic", "globe"}},
        {QStringLiteral("scissors"), {"edit-cut-symbolic", "cut"}},
        {QStringLiteral("sparkles"), {"starred-symbolic", "sparkles"}},
        {QStringLiteral("square"), {"checkbox-symbolic", "square"}},
        {QStringLiteral("square.and.arrow.down"), {"document-save-symbolic", "save"}},
        {QStringLiteral("square.and.arrow.up"), {"send-to-symbolic", "share"}},
        {QStringLiteral("text.cursor"), {"insert-text-symbolic", "text-cursor"}},
        {QStringLiteral("timer"), {"alarm-symbolic", "clock"}},
        {QStringLiteral("trash"), {"user-trash-symbolic", "trash"}},
        {QStringLiteral("tray.and.arrow.down"), {"document-open-symbolic", "download"}},
        {QStringLiteral("video"), {"camera-video-symbolic", "video"}},
        {QStringLiteral("waveform"), {"audio-x-generic-symbolic", "waveform"}},
        {QStringLiteral("waveform.and.magnifyingglass"), {"audio-x-generic-symbolic", "waveform"}},
        {QStringLiteral("waveform.slash"), {"audio-volume-muted-symbolic", "waveform"}},
        {QStringLiteral("xmark.circle"), {"window-close-symbolic", "close"}},
    };
    return table;
}

// A theme may draw a whole symbol faintly (the empty check box, at a third of its colour), which makes it read
// at half the contrast its colour was chosen for: the drawing's most opaque pixel is brought to the colour's
// own opacity, and the rest in proportion.
QImage atFullStrength(QImage shape, int opacity)
{
    // One pixel settles the gain for the whole image, so the highest alpha is found before
    // anything is changed. Reading the lines as QRgb needs a 32-bit format, which pixmap()
    // converts to beforehand.
    int strongest = 0;
    for (int y = 0; y < shape.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(shape.constScanLine(y));
        for (int x = 0; x < shape.width(); ++x)
            strongest = std::max(strongest, qAlpha(line[x]));
    }
    // An image with no visible pixel has nothing to raise and would make the gain divide by zero.
    // One that already reaches the wanted opacity stays as it is: a solid drawing under a tint of
    // alpha 128 peaks at 128 and returns here.
    if (strongest == 0 || strongest >= opacity)
        return shape;
    // With a peak of 85 under an opaque tint the gain is 3: the peak becomes 255, and a soft edge
    // pixel of alpha 20 becomes 60.
    const double gain = double(opacity) / strongest;
    for (int y = 0; y < shape.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(shape.scanLine(y));
        for (int x = 0; x < shape.width(); ++x) {
            // The pixels are premultiplied, so red, green and blue must grow by the same gain as
            // alpha; raising alpha alone would darken the colour. The cap keeps a channel within
            // its byte.
            const auto scaled = [gain](int channel) { return std::min(255, int(std::lround(channel * gain))); };
            line[x] = qRgba(scaled(qRed(line[x])), scaled(qGreen(line[x])), scaled(qBlue(line[x])),
                            scaled(qAlpha(line[x])));
        }
    }
    return shape;
}

// Draws its source in one colour: the source's shape, filled with the tint or, without one, with the
// palette's colour for the mode at the moment of painting.
class TintedIconEngine final : public QIconEngine {
public:
    // An empty tint means the palette decides at each painting. The name is only reported through
    // iconName() and may be empty, for a symbol the table does not know.
    TintedIconEngine(QIcon source, std::optional<QColor> tint, QString name)
        : m_source(std::move(source))
        , m_tint(std::move(tint))
        , m_name(std::move(name))
    {
    }

    // Takes the drawing from pixmap(), so painting directly and asking for a pixmap share the same
    // drawings.
    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        // The drawing is made in device pixels to stay sharp: a 16 by 16 rect at a ratio of 2 asks
        // for 32 by 32 pixels, which then cover the same 16 by 16 rect. A painter without a device
        // counts as a ratio of 1.
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        QPixmap drawn = pixmap(rect.size() * ratio, mode, state);
        // This changes the local copy alone; the pixmap kept in m_drawings keeps its own ratio.
        drawn.setDevicePixelRatio(ratio);
        painter->drawPixmap(rect, drawn);
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        // Every row of a long list paints the same few symbols: each drawing is made once per size and colour.
        const QColor tint = colour(mode);
        // The mode is left out of the key because it matters only through the colour it gives.
        // After a palette change the new colour makes a new key, so a drawing in the old colour is
        // not picked up by mistake.
        const DrawingKey key{size, state, tint.rgba()};
        if (const auto drawn = m_drawings.constFind(key); drawn != m_drawings.constEnd())
            return *drawn;
        // The source is asked for in its normal mode whatever the mode being painted, so that the
        // theme's own disabled or selected look does not alter the shape; the mode has already had
        // its say in the tint.
        QPixmap source = m_source.pixmap(size, QIcon::Normal, state);
        // An empty result is handed back without being stored, so the next painting asks the
        // source again.
        if (source.isNull())
            return source;
        // The painter needs a format with an alpha channel, and atFullStrength relies on this one
        // being 32-bit and premultiplied.
        QImage shape = source.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&shape);
        // SourceIn replaces every pixel's colour with the tint and multiplies the tint's alpha by
        // the pixel's own, so the fill keeps to the shape and its soft edges.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(shape.rect(), tint);
        // Painting has to end before the image is moved away on the next line.
        painter.end();
        QPixmap drawn = QPixmap::fromImage(atFullStrength(std::move(shape), tint.alpha()));
        drawn.setDevicePixelRatio(source.devicePixelRatio());
        m_drawings.insert(key, drawn);
        return drawn;
    }

    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        // The tint does not change the size, so the source answers for it.
        return m_source.actualSize(size, mode, state);
    }

    // The copy starts with no drawings of its own and makes them again as it is painted.
    QIconEngine *clone() const override { return new TintedIconEngine(m_source, m_tint, m_name); }

    // The freedesktop name the symbol stands for, whichever drawing paints it.
    QString iconName() override { return m_name; }

private:
    // What tells two drawings of the same engine apart. Equality and the hash must cover the same
    // fields: a field that only the hash looked at would make equal keys miss each other.
    struct DrawingKey {
        QSize size;
        QIcon::State state;
        QRgb tint;

        bool operator==(const DrawingKey &) const = default;
        friend size_t qHash(const DrawingKey &key, size_t seed = 0)
        {
            return qHashMulti(seed, key.size.width(), key.size.height(), static_cast<int>(key.state), key.tint);
        }
    };

    // A disabled or selected icon gives up its own tint for the palette's colour, so a warning's
    // orange does not stay on a disabled button or on a highlighted row. The other modes use the
    // tint, or the window text colour without one.
    QColor colour(QIcon::Mode mode) const
    {
        // This is the application's palette, not that of the widget being painted. A widget with
        // colours of its own has to pass its colour as the tint.
        const QPalette palette = QGuiApplication::palette();
        if (mode == QIcon::Disabled)
            return palette.color(QPalette::Disabled, QPalette::WindowText);
        if (mode == QIcon::Selected)
            return palette.color(QPalette::HighlightedText);
        return m_tint.value_or(palette.color(QPalette::WindowText));
    }

    QIcon m_source;
    std::optional<QColor> m_tint;
    QString m_name;
    // Grows by one entry per size, state and colour painted, and lasts as long as the engine.
    QHash<DrawingKey, QPixmap> m_drawings;
};

// Tries the theme first, then our own drawing. "doc.text" gives the theme's
// "text-x-generic-symbolic" or, where the theme lacks it, ":/icons/document.svg"; a name not in
// the table gives the plain circle, so a mistyped symbol still shows something.
QIcon readSourceIcon(const QString &symbolName)
{
    const auto found = symbolTable().constFind(symbolName);
    if (found == symbolTable().constEnd())
        return QIcon(QStringLiteral(":/icons/circle.svg"));
    const QIcon themed = QIcon::fromTheme(QString::fromLatin1(found->themeName));
    if (!themed.isNull())
        return themed;
    return QIcon(QStringLiteral(":/icons/%1.svg").arg(QLatin1String(found->fallback)));
}

// One icon per symbol and tint, shared by every view that shows it (a QIcon copy shares its engine, and with
// it the engine's drawings): reading a symbol's drawing costs more than building a row of the transcript
// editor. A change of icon theme starts afresh.
QIcon sharedIcon(const QString &symbolName, const std::optional<QColor> &tint)
{
    static QHash<QString, QIcon> icons;
    // Drawings are let go with the application, not after it.
    [[maybe_unused]] static const bool released = [] {
        // A pixmap must not outlive the application object, while a static hash would be destroyed
        // after it. The static flag makes sure the routine is registered only once.
        qAddPostRoutine([] { icons.clear(); });
        return true;
    }();
    static QString iconTheme;
    // Compared at each request, as the sources kept here were read from the theme of that moment.
    // Icons that views already hold keep their engine until the view asks again.
    if (iconTheme != QIcon::themeName()) {
        icons.clear();
        iconTheme = QIcon::themeName();
    }
    // The tint's alpha is part of the key: "trash" in opaque red becomes "trash#ffff0000", while
    // the untinted icon is kept under "trash" alone.
    const QString key = tint ? symbolName + QLatin1Char('#') + QString::number(tint->rgba(), 16) : symbolName;
    auto icon = icons.constFind(key);
    if (icon == icons.constEnd())
        icon = icons.insert(key, QIcon(new TintedIconEngine(readSourceIcon(symbolName), tint,
                                                            SymbolIcons::themeIconName(symbolName))));
    return *icon;
}

} // namespace

namespace SymbolIcons {

QIcon icon(const QString &symbolName)
{
    return sharedIcon(symbolName, std::nullopt);
}

QIcon icon(const QString &symbolName, const QColor &tint)
{
    return sharedIcon(symbolName, tint);
}

QString themeIconName(const QString &symbolName)
{
    const auto found = symbolTable().constFind(symbolName);
    return found == symbolTable().constEnd() ? QString() : QString::fromLatin1(found->themeName);
}

void useDesktopIconTheme()
{
    // A theme chosen by the platform is left alone. "hicolor" counts as none, being the base theme
    // that others fall back on.
    if (!QIcon::themeName().isEmpty() && QIcon::themeName() != QLatin1String("hicolor"))
        return;
    QStringList paths = QIcon::themeSearchPaths();
    // Appended last, so that folders the platform already searches come first, and only if absent,
    // so that a second call does not add it twice.
    if (!paths.contains(QStringLiteral("/usr/share/icons")))
        paths.append(QStringLiteral("/usr/share/icons"));
    QIcon::setThemeSearchPaths(paths);
    QIcon::setThemeName(QStringLiteral("Adwaita"));
}

} // namespace SymbolIcons
