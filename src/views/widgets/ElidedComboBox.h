#pragma once

#include <QComboBox>

// A choice box that shortens its choice with an ellipsis where the box is narrower than the choice (a file's name
// in a narrow inspector, or at a large font), and shows the whole choice as its tooltip then. A plain choice box
// cuts the text off under its arrow.
class ElidedComboBox final : public QComboBox {
    Q_OBJECT

public:
    ElidedComboBox(Qt::TextElideMode mode, QWidget *parent = nullptr);

    // The choice as the box shows it now.
    QString shownText() const;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    Qt::TextElideMode m_mode;
};
