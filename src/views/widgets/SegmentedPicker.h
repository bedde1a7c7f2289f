#pragma once

#include <QList>
#include <QString>
#include <QWidget>

class QToolButton;

// A row of segments of which one is in: a switch between a few places of equal rank. It only shows the segment
// it is told and reports the user's choice of another one; the owner switches and then tells it the segment
// that is current, which is unchanged when the switch was refused.
class SegmentedPicker : public QWidget {
    Q_OBJECT

public:
    struct Segment {
        QString title;
        QString symbolName;
    };

    // The accessible name is the picker's title, for assistive technology only.
    SegmentedPicker(const QString &accessibleName, const QList<Segment> &segments, QWidget *parent = nullptr);

    // Reports nothing: only clicks are reported.
    void setSelectedIndex(int index);
    int selectedIndex() const { return m_selectedIndex; }
    QToolButton *segment(int index) const { return m_segments.at(index); }

signals:
    // A click on a segment that is not in; a click on the one that is in changes nothing.
    void segmentChosen(int index);

private:
    void choose(int index);

    QList<QToolButton *> m_segments;
    int m_selectedIndex = 0;
};
