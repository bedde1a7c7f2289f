/*
 * Builds a row of toggle buttons around one stored index. A click reaches choose, which puts the
 * checked states back and then reports the clicked index; the stored index moves only through
 * setSelectedIndex.
 */
#include "views/widgets/SegmentedPicker.h"

#include "views/widgets/BareLayouts.h"
#include "views/widgets/ToggleButton.h"

#include <QHBoxLayout>
#include <QToolButton>

SegmentedPicker::SegmentedPicker(const QString &accessibleName, const QList<Segment> &segments, QWidget *parent)
    : QWidget(parent)
{
    setAccessibleName(accessibleName);
    auto *row = bareRow(this, 0);
    for (const Segment &segment : segments) {
        QToolButton *button = makeToggleButton(segment.title, segment.symbolName, this);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // Taken before the append, so the first button gets 0 and each index matches its place in
        // m_segments.
        const int index = int(m_segments.size());
        connect(button, &QToolButton::clicked, this, [this, index] { choose(index); });
        row->addWidget(button);
        m_segments.append(button);
    }
    setSelectedIndex(0);
}

void SegmentedPicker::setSelectedIndex(int index)
{
    // An index that matches no segment leaves every button unchecked. Setting the checked state
    // emits no clicked signal, so this never leads back into choose.
    m_selectedIndex = index;
    for (int i = 0; i < m_segments.size(); ++i)
        m_segments.at(i)->setChecked(i == index);
}

void SegmentedPicker::choose(int index)
{
    // The click toggled its segment by itself: the one in stays in until the owner tells otherwise.
    setSelectedIndex(m_selectedIndex);
    if (index != m_selectedIndex)
        emit segmentChosen(index);
}
