#pragma once

#include "views/widgets/TextStyle.h"

#include <QString>
#include <QWidget>

class ElidedLabel;
class QLabel;

// A line of text led by a symbol drawn at the text's height and in the text's colour, so that a warning's symbol
// is as orange as its words; both follow changes of palette and font. Without a symbol only the text shows.
// The text wraps unless it is told to stay on one line.
class SymbolLabel final : public QWidget {
    Q_OBJECT

public:
    enum class Tone { plain, secondary, warning };

    explicit SymbolLabel(Style::TextStyle style, Tone tone = Tone::plain, QWidget *parent = nullptr);
    SymbolLabel(const QString &symbolName, const QString &text, Style::TextStyle style, Tone tone,
                QWidget *parent = nullptr);

    // Each changes the widget only when the value differs.
    void setSymbol(const QString &symbolName);
    void setText(const QString &text);
    void setTone(Tone tone);
    void setContent(const QString &symbolName, const QString &text, Tone tone);
    // One line, shortened where it is too long: a path keeps its start and its end.
    void setElided(Qt::TextElideMode mode);
    // One line kept whole: the label asks for all the width its text takes.
    void setKeptWhole();

    QString symbol() const { return m_symbol; }
    QString text() const;
    Tone tone() const { return m_tone; }
    ElidedLabel *textPart() const { return m_text; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void drawSymbol();

    QLabel *m_icon;
    ElidedLabel *m_text;
    QString m_symbol;
    Tone m_tone = Tone::plain;
};
