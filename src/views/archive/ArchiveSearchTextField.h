#pragma once

#include <QLineEdit>

// The archive search's text field, driven from the keyboard while the text keeps the focus: Up and Down move
// the highlighted result, Return opens it, Escape clears the search. Those four keys are always consumed,
// so the line edit's own handling of them (jumping to the start or end, ending the edit) never runs; every
// other key edits as usual. The field knows nothing of the search: it only reports what the user asked for.
class ArchiveSearchTextField final : public QLineEdit {
    Q_OBJECT

public:
    // With autoFocus the field takes the keyboard focus on its own, once, when it first appears in a window.
    explicit ArchiveSearchTextField(bool autoFocus, QWidget *parent = nullptr);

    bool hasTakenFocusOnItsOwn() const { return m_didAutoFocus; }

signals:
    void moveUpRequested();
    void moveDownRequested();
    void submitRequested();
    void clearRequested();

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    // The signal a key stands for; none for a key that edits.
    using Request = void (ArchiveSearchTextField::*)();
    static Request requestFor(const QKeyEvent &event);
    void takeFocusOnce();

    bool m_autoFocus;
    bool m_didAutoFocus = false;
};
