#pragma once

#include <QByteArray>
#include <QString>

// SHA-256 digests as 64 lower-case hexadecimal digits.
QString sha256Hex(const QByteArray &bytes);

// The digest of the text's UTF-8 bytes.
QString sha256Hex(const QString &text);
