#include "models/UuidText.h"

QString uuidText(const QUuid &uuid)
{
    return uuid.toString(QUuid::WithoutBraces).toUpper();
}

std::optional<QUuid> uuidFromText(const QString &text)
{
    static const QString nilText = QStringLiteral("00000000-0000-0000-0000-000000000000");
    if (text.size() != nilText.size())
        return std::nullopt;
    const QUuid uuid = QUuid::fromString(text);
    // QUuid reads anything it cannot parse as the nil UUID, so only the nil text itself may give it.
    if (uuid.isNull() && text != nilText)
        return std::nullopt;
    return uuid;
}
