#include "views/widgets/Alert.h"

#include "views/widgets/ElidedText.h"

#include <QFontMetrics>
#include <QRegularExpression>

namespace {

// About as wide as a path may stand in an alert and leave the box narrower than a small screen at a large font.
constexpr int pathCharacters = 48;

// The text with every quoted path too long for a line of the alert shortened in its middle, its start and its file
// name kept: a path has no blanks to wrap at, so a long one pushed the box off the screen and was cut there.
QString withLongPathsShortened(const QString &text, const QFont &font)
{
    static const QRegularExpression quotedPath(QStringLiteral("“(/[^”]*)”"),
                                               QRegularExpression::UseUnicodePropertiesOption);
    const int width = QFontMetrics(font).averageCharWidth() * pathCharacters;
    QString shortened;
    qsizetype from = 0;
    for (const QRegularExpressionMatch &match : quotedPath.globalMatch(text)) {
        shortened += text.sliced(from, match.capturedStart(1) - from);
        shortened += ElidedText::fitted(match.captured(1), font, width, Qt::ElideMiddle);
        from = match.capturedEnd(1);
    }
    return shortened + text.sliced(from);
}

} // namespace

QMessageBox *makeAlert(QMessageBox::Icon icon, const QString &text, QWidget *parent,
                       QMessageBox::StandardButtons buttons)
{
    auto *alert = new QMessageBox(icon, QStringLiteral("Quorvane"), QString(), buttons, parent);
    setAlertText(*alert, text);
    return alert;
}

void setAlertText(QMessageBox &alert, const QString &text)
{
    alert.setText(withLongPathsShortened(text, alert.font()));
}
