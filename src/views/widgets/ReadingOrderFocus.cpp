#include "views/widgets/ReadingOrderFocus.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QGridLayout>
#include <QLayout>
#include <QWidget>

#include <algorithm>

namespace {

bool isScope(QWidget *widget)
{
    return dynamic_cast<TabEntryScope *>(widget) != nullptr;
}

bool takesTab(const QWidget &widget)
{
    return (widget.focusPolicy() & Qt::TabFocus) == Qt::TabFocus && widget.isEnabled() && !widget.focusProxy();
}

void appendLaidOut(QLayout &layout, QWidget &parent, QList<QWidget *> &children)
{
    QList<QLayoutItem *> items;
    for (int index = 0; index < layout.count(); ++index)
        items.append(layout.itemAt(index));
    // A grid keeps its items in the order they were added: its reading order is by row, then by column.
    if (auto *grid = qobject_cast<QGridLayout *>(&layout)) {
        const auto cell = [grid](QLayoutItem *item) {
            int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
            grid->getItemPosition(grid->indexOf(item), &row, &column, &rowSpan, &columnSpan);
            return std::pair(row, column);
        };
        std::ranges::stable_sort(items, {}, cell);
    }
    for (QLayoutItem *item : std::as_const(items)) {
        if (QWidget *widget = item->widget()) {
            if (widget->parentWidget() == &parent && !children.contains(widget))
                children.append(widget);
        } else if (QLayout *inner = item->layout()) {
            appendLaidOut(*inner, parent, children);
        }
    }
}

// The widget's own child widgets in reading order: those its layout places in the layout's order, then the
// ones it places itself by where they stand.
QList<QWidget *> readingOrderChildren(QWidget &parent)
{
    QList<QWidget *> children;
    if (QLayout *layout = parent.layout())
        appendLaidOut(*layout, parent, children);
    QList<QWidget *> placed;
    for (QObject *object : parent.children()) {
        auto *widget = qobject_cast<QWidget *>(object);
        if (widget && !widget->isWindow() && !children.contains(widget))
            placed.append(widget);
    }
    std::ranges::stable_sort(placed, [](const QWidget *one, const QWidget *other) {
        return std::pair(one->y(), one->x()) < std::pair(other->y(), other->x());
    });
    return children + placed;
}

struct Entry {
    QWidget *widget;
    // Tab stops here; the other widgets only tell where a control without a stop of its own stands.
    bool isStop;
};

void collect(QWidget &parent, QList<Entry> &entries)
{
    for (QWidget *child : readingOrderChildren(parent)) {
        if (child->isHidden())
            continue;
        if (isScope(child)) {
            entries.append({child, true});
            continue;
        }
        const qsizetype at = entries.size();
        entries.append({child, takesTab(*child)});
        collect(*child, entries);
        // A scrolling area is a stop of its own only while nothing in it takes the keyboard: Tab then brings the
        // keyboard there to scroll it. Otherwise Tab goes to what it holds, and the area follows.
        if (entries.at(at).isStop && qobject_cast<QAbstractScrollArea *>(child)
            && std::any_of(entries.cbegin() + at + 1, entries.cend(), [](const Entry &entry) { return entry.isStop; }))
            entries[at].isStop = false;
    }
}

} // namespace

namespace ReadingOrderFocus {

QList<QWidget *> tabStops(QWidget *root)
{
    QList<Entry> entries;
    collect(*root, entries);
    QList<QWidget *> stops;
    for (const Entry &entry : std::as_const(entries)) {
        if (entry.isStop)
            stops.append(entry.widget);
    }
    return stops;
}

bool moveFocus(QWidget *window, bool forward)
{
    QList<Entry> entries;
    collect(*window, entries);
    const qsizetype count = entries.size();
    if (count == 0)
        return false;
    QWidget *current = QApplication::focusWidget();
    // Where the keyboard is: at its control, or at the part that holds it.
    qsizetype position = -1;
    for (qsizetype index = 0; current && index < count && position < 0; ++index) {
        QWidget *widget = entries.at(index).widget;
        if (widget == current || (isScope(widget) && widget->isAncestorOf(current)))
            position = index;
    }
    // From nowhere, forward begins at the first entry and backward at the last.
    if (position < 0)
        position = forward ? -1 : count;
    for (qsizetype step = 1; step <= count; ++step) {
        const qsizetype index = ((position + (forward ? step : -step)) % count + count) % count;
        const Entry &entry = entries.at(index);
        if (!entry.isStop)
            continue;
        QWidget *target = entry.widget;
        if (auto *scope = dynamic_cast<TabEntryScope *>(target)) {
            target = scope->tabEntry(forward);
            if (!target)
                continue;
        }
        target->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return true;
    }
    return false;
}

} // namespace ReadingOrderFocus
