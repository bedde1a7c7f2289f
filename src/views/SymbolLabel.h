#pragma once

#include "Style.h"

#include <QColor>
#include <QString>
#include <QWidget>

class QLabel;

// A small symbol followed by a line of text, as status lines show an outcome; both in one colour.
class SymbolLabel final : public QWidget {
    Q_OBJECT

public:
    // A label keeps the text colour (plain) for good, or moves between secondary and warning.
    enum class Tone { plain, secondary, warning };

    explicit SymbolLabel(Style::TextStyle textStyle, QWidget *parent = nullptr);

    void setContent(const QString &symbolName, const QString &text, Tone tone);

    QString text() const;
    const QString &symbolName() const { return m_symbolName; }
    Tone tone() const { return m_tone; }

protected:
    // The symbol is drawn for the palette of the moment: a switch between light and dark draws it again.
    void changeEvent(QEvent *event) override;

private:
    void drawSymbol();

    QLabel *m_symbol;
    QLabel *m_text;
    QString m_symbolName;
    Tone m_tone = Tone::plain;
};
