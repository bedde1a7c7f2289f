#include "views/widgets/FocusRing.h"

#include "views/widgets/Style.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QPointer>
#include <QRegion>
#include <QTabBar>

#include <functional>
#include <utility>

namespace {

constexpr int outset = FocusRing::gap + FocusRing::thickness;

// The content of a scrolling area passes under its edges: a ring must not be drawn beyond them.
bool clipsScrolledContent(const QWidget &widget)
{
    const auto *area = qobject_cast<const QAbstractScrollArea *>(widget.parentWidget());
    return area && area->viewport() == &widget;
}

// What the ring goes round, in the control's parent: the control, or for a tab bar its tabs, which a tab bar
// laid across its whole window ends long before it does.
QRect keyboardArea(const QWidget &control)
{
    if (const auto *tabs = qobject_cast<const QTabBar *>(&control); tabs && tabs->count() > 0) {
        QRect area;
        for (int index = 0; index < tabs->count(); ++index)
            area |= tabs->tabRect(index);
        return area.translated(control.pos()) & control.geometry();
    }
    return control.geometry();
}

// A ring shows only while the user works the window by the keyboard: from a Tab, Shift+Tab, arrow or shortcut that
// moved the keyboard (Qt marks the window then) until the next click in it. A control given the keyboard as the
// window opens, or by a click, is marked by its own style, as every desktop application does.
bool worksByKeyboard(const QWidget &control)
{
    return control.window()->testAttribute(Qt::WA_KeyboardFocusChange);
}

// Qt marks a window as worked by the keyboard when the keyboard moves in it, and leaves it marked for good: a
// click in it ends that.
class ClickWatcher final : public QObject {
public:
    ClickWatcher(QObject *parent, std::function<void()> changed)
        : QObject(parent)
        , m_changed(std::move(changed))
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonDblClick)
            return false;
        auto *widget = qobject_cast<QWidget *>(watched);
        if (widget && widget->window()->testAttribute(Qt::WA_KeyboardFocusChange)) {
            widget->window()->setAttribute(Qt::WA_KeyboardFocusChange, false);
            m_changed();
        }
        return false;
    }

private:
    std::function<void()> m_changed;
};

// Follows the keyboard from control to control, and the control as it moves: the ring stands in the nearest
// parent with room for it around the control, above the control's neighbours there.
class KeyboardFollower final : public QObject {
public:
    explicit KeyboardFollower(QObject *parent)
        : QObject(parent)
    {
        connect(qApp, &QApplication::focusChanged, this, [this] { follow(); });
        qApp->installEventFilter(new ClickWatcher(this, [this] { place(); }));
        follow();
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::ZOrderChange:
            place();
            break;
        case QEvent::ParentChange:
            follow();
            break;
        default:
            break;
        }
        return false;
    }

private:
    void follow()
    {
        // A control that hands the keyboard on as it takes it (a drawn turn to its editor) has done so by the
        // time its own change is told: the widget with the keyboard now is the one to follow.
        QWidget *control = QApplication::focusWidget();
        for (const QPointer<QWidget> &watched : std::as_const(m_watched)) {
            if (watched)
                watched->removeEventFilter(this);
        }
        m_watched.clear();
        m_control = control;
        if (control && !control->isWindow() && control->window()->windowType() != Qt::Popup) {
            for (QWidget *widget = control; widget && !widget->isWindow(); widget = widget->parentWidget()) {
                widget->installEventFilter(this);
                m_watched.append(widget);
            }
        }
        place();
    }

    // The parent the ring stands in, and the ring's rectangle there.
    static std::pair<QWidget *, QRect> placeFor(QWidget &control)
    {
        QWidget *host = control.parentWidget();
        QRect ring = keyboardArea(control).adjusted(-outset, -outset, outset, outset);
        while (!host->isWindow() && !host->rect().contains(ring) && !clipsScrolledContent(*host)) {
            ring.translate(host->pos());
            host = host->parentWidget();
        }
        return {host, ring & host->rect()};
    }

    void place()
    {
        QWidget *control = m_control;
        const bool shown = control && !m_watched.isEmpty() && control->isVisible() && worksByKeyboard(*control);
        if (!shown) {
            if (m_ring)
                m_ring->hide();
            return;
        }
        const auto [host, rect] = placeFor(*control);
        if (!m_ring)
            m_ring = new FocusRing(host);
        else if (m_ring->parentWidget() != host)
            m_ring->setParent(host);
        m_ring->surround(rect, neighbours(*host, *control, rect));
        m_ring->raise();
        m_ring->show();
    }

    // The other controls in the parent that stand where the ring would run.
    QRegion neighbours(QWidget &host, const QWidget &control, const QRect &ring) const
    {
        QRegion taken;
        for (const QWidget *other : host.findChildren<QWidget *>()) {
            if (other == m_ring || other == &control || other->focusPolicy() == Qt::NoFocus || !other->isVisible()
                || other->isAncestorOf(&control) || control.isAncestorOf(other))
                continue;
            const QRect rect(other->mapTo(&host, QPoint()), other->size());
            if (rect.intersects(ring))
                taken += rect;
        }
        return taken;
    }

    QPointer<QWidget> m_control;
    QList<QPointer<QWidget>> m_watched;
    // Made again when the parent it stood in goes, taking it along.
    QPointer<FocusRing> m_ring;
};

} // namespace

void FocusRing::followKeyboard()
{
    static QPointer<KeyboardFollower> follower;
    if (!follower)
        follower = new KeyboardFollower(qApp);
}

FocusRing::FocusRing(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
}

void FocusRing::surround(const QRect &rect, const QRegion &leftOut)
{
    setGeometry(rect);
    // Only the band of the ring: what lies inside it is drawn, and repainted, as if the ring were not there.
    const QRect local(QPoint(), rect.size());
    setMask(QRegion(local)
                .subtracted(QRegion(local.adjusted(thickness, thickness, -thickness, -thickness)))
                .subtracted(leftOut.translated(-rect.topLeft())));
}

void FocusRing::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Style::focusRing(window()->palette()), thickness));
    painter.setBrush(Qt::NoBrush);
    const double half = thickness / 2.0;
    painter.drawRoundedRect(QRectF(rect()).adjusted(half, half, -half, -half), Style::Radius::field / 2.0,
                            Style::Radius::field / 2.0);
}
