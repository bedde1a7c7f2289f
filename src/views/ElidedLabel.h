#pragma once

#include <QString>
#include <QWidget>

class QTextLayout;

// Text of up to a number of lines, broken between words or else anywhere (a path has no blanks to break at) and
// shortened with an ellipsis where it would take more, in the middle unless told otherwise; the whole text stays in its tooltip and accessible name.
class ElidedLabel final : public QWidget {
    Q_OBJECT

public:
    explicit ElidedLabel(int maximumLines = 1, QWidget *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &text);
    // Where the text is shortened: in the middle (the default, for paths) or at its end.
    void setElideMode(Qt::TextElideMode mode);
    // The text as drawn at the current width.
    QString shownText() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // The text, shortened as little as needed to fit the lines at this width.
    QString fitted(int width) const;
    int lineCount(const QString &text, int width) const;
    int linesHeight(int lines) const;

    int m_maximumLines;
    Qt::TextElideMode m_elideMode = Qt::ElideMiddle;
    QString m_text;
};
