#pragma once

#include <QWidget>

// The scrolled page of the archive health screen: the figures, laid out, and below them the record cards, placed
// by hand. A layout holds no widget taller than 524,287 pixels, and ten thousand cards are taller: in one they
// were cut off, the later records out of reach.
class ArchiveHealthPageCanvas final : public QWidget {
    Q_OBJECT

public:
    // `page` is laid out by its own layout, at most `maximumPageWidth` wide; `records` goes `recordsGap` below
    // its last row, within its margins, as tall as its height for that width.
    ArchiveHealthPageCanvas(QWidget *page, QWidget *records, int maximumPageWidth, int recordsGap,
                            QWidget *parent = nullptr);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Placement {
        QRect page;
        QRect records;
        int height = 0;
    };
    Placement placement(int width) const;
    void place();

    QWidget *m_page;
    QWidget *m_records;
    int m_maximumPageWidth;
    int m_recordsGap;
};
