/*
 * The text overload encodes its string, then leaves the hashing to the byte overload.
 */
#include "models/Sha256.h"

#include <QCryptographicHash>

QString sha256Hex(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

QString sha256Hex(const QString &text)
{
    return sha256Hex(text.toUtf8());
}
