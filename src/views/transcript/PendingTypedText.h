#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

// The text typed into one turn and not yet handed on. A person's keys can come faster than a long transcript
// takes each one in, so the keys already waiting in the event queue go into the text area at once and the text
// is handed on once, before the first event that is not one of those keys: before a click, a shortcut, a change
// of focus, a timer or a view's refresh can read or change the transcript. Nothing typed is reordered against
// any other edit, and the view model gets one text for the keys of one pass.
class PendingTypedText final : public QObject {
public:
    using HandOn = std::function<void(const QString &text)>;

    // Keys sent to the typing target, to its window on their way there or to its parents on their way up are
    // the typing itself.
    PendingTypedText(QWidget *typingTarget, HandOn handOn);
    // What is still held is handed on: its owner keeps what handing on needs until then.
    ~PendingTypedText() override;

    // Holds the whole text of the turn as typed so far; a later text replaces it.
    void hold(const QString &text);
    // Hands on what is held now, if anything.
    void handOn();
    bool isHolding() const { return m_text.has_value(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool isTypingEvent(const QObject *receiver, const QEvent *event) const;

    QPointer<QWidget> m_typingTarget;
    HandOn m_handOn;
    std::optional<QString> m_text;
};
