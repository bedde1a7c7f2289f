#include "views/widgets/Alert.h"

QMessageBox *makeAlert(QMessageBox::Icon icon, const QString &text, QWidget *parent,
                       QMessageBox::StandardButtons buttons)
{
    return new QMessageBox(icon, QStringLiteral("Quorvane"), text, buttons, parent);
}
