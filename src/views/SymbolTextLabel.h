#pragma once

#include "Style.h"

#include <QString>
#include <QWidget>

class QLabel;

// A symbol followed by its text, both in one text style, or the bare text without a symbol; the symbol is
// drawn at the text's height, in the text's colour.
class SymbolTextLabel final : public QWidget {
    Q_OBJECT

public:
    SymbolTextLabel(Style::TextStyle style, bool secondary, QWidget *parent = nullptr);

    // Each changes the widget only when the value differs.
    void setSymbol(const QString &symbolName);
    void setText(const QString &text);
    // Middle: the text keeps its start and its end when the line is too short; otherwise it wraps.
    void setElideMiddle(bool elide);
    // The text stays whole on one line: the widget asks for all the width it takes.
    void setOneLine();

    QString symbol() const { return m_symbol; }
    QString text() const { return m_fullText; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void updateShownText();
    void updateIcon();

    QLabel *m_icon;
    QLabel *m_text;
    QString m_symbol;
    QString m_fullText;
    bool m_secondary;
    bool m_elideMiddle = false;
};
