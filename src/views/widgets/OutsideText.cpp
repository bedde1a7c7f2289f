/*
 * Keeps Qt from interpreting markup or shortcut marks in text it is given.
 */
#include "views/widgets/OutsideText.h"

#include <QLabel>
#include <QMessageBox>
#include <QTextDocument>

QString plainToolTip(const QString &text)
{
    return Qt::mightBeRichText(text) ? Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal) : text;
}

QString literalAmpersands(const QString &text)
{
    QString doubled = text;
    return doubled.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

void setPlainInformativeText(QMessageBox &box, const QString &text)
{
    box.setTextFormat(Qt::PlainText);
    box.setInformativeText(text);
    // Looked up after setInformativeText, which creates this label on first use; the name is Qt's
    // internal one, hence the null check.
    if (auto *label = box.findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel")))
        label->setTextFormat(Qt::PlainText);
}
