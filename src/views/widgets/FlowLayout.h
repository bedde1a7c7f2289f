#pragma once

#include <QLayout>
#include <QList>

// Lays its widgets out in a row at their natural sizes and carries on in a new row where the width runs
// out, as words wrap: a row of buttons that never squeezes a button below the width of its title.
class FlowLayout final : public QLayout {
public:
    explicit FlowLayout(QWidget *parent = nullptr, int spacing = 0);
    ~FlowLayout() override;

    void addItem(QLayoutItem *item) override;
    int count() const override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;

    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    // One row of every item.
    QSize sizeHint() const override;
    // As wide as the widest item.
    QSize minimumSize() const override;
    void setGeometry(const QRect &rect) override;

private:
    // Places the items in the rectangle's width, or only measures where they would go; answers the height taken.
    int arrange(const QRect &rect, bool place) const;

    QList<QLayoutItem *> m_items;
};
