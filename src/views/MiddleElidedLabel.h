#pragma once

#include <QLabel>

// One line of text that, when it does not fit, gives up characters in its middle, so both the start and the
// end of a long file name stay readable. The whole text stays its tooltip and accessible name.
class MiddleElidedLabel final : public QLabel {
    Q_OBJECT

public:
    explicit MiddleElidedLabel(const QString &fullText, QWidget *parent = nullptr);

    const QString &fullText() const { return m_fullText; }

    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void elide();

    QString m_fullText;
};
