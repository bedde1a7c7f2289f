#pragma once

#include "Style.h"

#include <QString>
#include <QWidget>

class QLabel;

// A line of text led by a symbol drawn in the text's own colour, so that a warning's symbol is as orange as
// its words and both follow a change of palette.
class InspectorSymbolLabel final : public QWidget {
    Q_OBJECT

public:
    enum class Tone { plain, secondary, warning };

    InspectorSymbolLabel(const QString &symbolName, const QString &text, Style::TextStyle style, Tone tone,
                QWidget *parent = nullptr);

    QString text() const;
    void setText(const QString &text);
    void setSymbol(const QString &symbolName);
    void setTone(Tone tone);
    Tone tone() const { return m_tone; }
    // Lets the reader select the words, as a path or a message worth copying.
    void setTextSelectable(bool selectable);
    QLabel *textLabel() const { return m_text; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void drawSymbol();

    QLabel *m_symbol;
    QLabel *m_text;
    QString m_symbolName;
    Tone m_tone = Tone::plain;
};
