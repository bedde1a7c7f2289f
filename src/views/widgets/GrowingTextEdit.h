#pragma once

#include <QPlainTextEdit>

// A plain text field that grows downwards with its wrapped text from one line to a number of lines, and
// scrolls beyond that. Tab moves on to the next control.
class GrowingTextEdit final : public QPlainTextEdit {
    Q_OBJECT

public:
    explicit GrowingTextEdit(int maximumLines, QWidget *parent = nullptr);

    // Replaces the text only when it differs, without telling of it: the cursor stays where the user left it.
    void showText(const QString &text);

signals:
    // The user changed the text: typed, pasted or deleted.
    void textEdited(const QString &text);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void fitHeight();

    int m_maximumLines;
};
