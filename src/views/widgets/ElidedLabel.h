#pragma once

#include <QString>
#include <QWidget>

#include <limits>

// Text of up to a number of lines, broken between words or else anywhere (a path has no blanks to break at) and
// shortened with an ellipsis where it would take more, in the middle unless told otherwise. The whole text is
// its accessible name, and its tooltip while it is shown shortened.
class ElidedLabel final : public QWidget {
    Q_OBJECT

public:
    // As many lines as the text takes: it wraps and is never shortened.
    static constexpr int everyLine = std::numeric_limits<int>::max();

    explicit ElidedLabel(int maximumLines = 1, Qt::TextElideMode mode = Qt::ElideMiddle, QWidget *parent = nullptr);

    QString text() const { return m_text; }
    // Where the whole text does not fit, its last `droppableEndLength` characters (a part that matters less,
    // such as a running time) are left out first; what remains is shortened only when that is not enough.
    void setText(const QString &text, qsizetype droppableEndLength = 0);
    void setMaximumLines(int maximumLines);
    // Where the text is shortened: in the middle (for paths) or at its end.
    void setElideMode(Qt::TextElideMode mode);
    int maximumLines() const { return m_maximumLines; }
    // The text as drawn at the current width.
    QString shownText() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    // One line asks for its whole text; several ask for a reading width and wrap the rest.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // The text, shortened as little as needed to fit that many lines at this width.
    QString fitted(int width, int lines) const;
    // The lines the label's height shows, at most its maximum.
    int shownLines() const;
    int linesHeight(int lines) const;
    void updateToolTip();

    int m_maximumLines;
    Qt::TextElideMode m_elideMode;
    QString m_text;
    qsizetype m_droppableEndLength = 0;
};
