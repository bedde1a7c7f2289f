#pragma once

#include "views/archive/ArchiveHealthRow.h"

#include <QListView>

class ArchiveHealthListModel;
class ArchiveHealthRowDelegate;

// The "Transcript records" list of the archive health screen: one painted card per record, as tall as all its
// cards, for the page around it scrolls it with the figures above; only the cards in sight are painted. A
// card's buttons answer the mouse as buttons do; from the keyboard, the arrows up and down go from card to
// card, left and right from button to button, and Return, Enter or Space press the focused one.
class ArchiveHealthRecordList final : public QListView {
    Q_OBJECT

public:
    // A button of a card: the card's row and the button's place among the card's actions.
    struct ActionPlace {
        int row = -1;
        int action = -1;

        bool operator==(const ActionPlace &) const = default;
    };

    explicit ArchiveHealthRecordList(QWidget *parent = nullptr);

    void setItems(const QList<ArchiveHealthItem> &items);
    ArchiveHealthListModel *recordModel() const { return m_model; }
    ArchiveHealthRowDelegate *rowDelegate() const { return m_delegate; }

    ActionPlace hoveredAction() const { return m_hovered; }
    ActionPlace pressedAction() const { return m_pressed; }
    ActionPlace focusedAction() const;
    // Where a card's button is, in the viewport's coordinates; empty when the card has no such button.
    QRect actionRect(ActionPlace place) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

signals:
    // A button pressed, with the record as it was when pressed: the repair may replace the list.
    void actionTriggered(const ArchiveHealthItem &item, ArchiveHealthRow::Action action);
    // The current card, in this list's coordinates, for the page to scroll to.
    void currentCardMoved(const QRect &card);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void changeEvent(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    ActionPlace actionAt(const QPoint &position) const;
    void setHovered(ActionPlace place);
    void updateCard(int row);
    void trigger(ActionPlace place);
    void relayout();
    // The fonts changed: the cards are measured afresh.
    void restyle();

    ArchiveHealthListModel *m_model;
    ArchiveHealthRowDelegate *m_delegate;
    ActionPlace m_hovered;
    ActionPlace m_pressed;
    int m_focusedAction = 0;
};
