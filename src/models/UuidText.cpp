#include "UuidText.h"

#include <QRegularExpression>

QString uuidText(const QUuid &uuid)
{
    return uuid.toString(QUuid::WithoutBraces).toUpper();
}

std::optional<QUuid> uuidFromText(const QString &text)
{
    static const QRegularExpression form(
        QRegularExpression::anchoredPattern(
            QStringLiteral("[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}")),
        QRegularExpression::UseUnicodePropertiesOption);
    if (!form.match(text).hasMatch())
        return std::nullopt;
    return QUuid::fromString(text);
}
