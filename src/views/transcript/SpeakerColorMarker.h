#pragma once

#include <QWidget>

// The dot beside a speaker's name in the transcript editor, in the speaker's palette colour for the current
// appearance. It is decoration only: screen readers skip it, since the name beside it says the same.
class SpeakerColorMarker final : public QWidget {
    Q_OBJECT

public:
    explicit SpeakerColorMarker(int slot, QWidget *parent = nullptr);

    int slot() const { return m_slot; }
    void setSlot(int slot);
    // The colour drawn now, from the table of the widget's current palette.
    QColor color() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_slot;
};
