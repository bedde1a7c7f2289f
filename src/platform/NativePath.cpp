#include "platform/NativePath.h"

#include <QHash>

#include <mutex>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char16_t firstEscape = 0xDC80;
constexpr char16_t lastEscape = 0xDCFF;

bool isEscape(char16_t unit)
{
    return unit >= firstEscape && unit <= lastEscape;
}

// The length of the well-formed UTF-8 sequence at `at` (no overlong forms, no surrogates, nothing beyond
// U+10FFFF), or 0 when the bytes there are none.
qsizetype validSequenceLength(QByteArrayView bytes, qsizetype at)
{
    const auto byte = [&](qsizetype index) { return static_cast<unsigned char>(bytes[index]); };
    const unsigned char lead = byte(at);
    qsizetype length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0;
        else if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F;
    } else {
        return 0;
    }
    if (at + length > bytes.size())
        return 0;
    if (byte(at + 1) < low || byte(at + 1) > high)
        return 0;
    for (qsizetype next = at + 2; next < at + length; ++next) {
        if (byte(next) < 0x80 || byte(next) > 0xBF)
            return 0;
    }
    return length;
}

} // namespace

QByteArray nativePath(QStringView path)
{
    if (!holdsUndecodedBytes(path))
        return path.toUtf8();
    QByteArray bytes;
    bytes.reserve(path.size() * 3);
    qsizetype runStart = 0;
    for (qsizetype index = 0; index < path.size(); ++index) {
        const char16_t unit = path[index].unicode();
        if (!isEscape(unit))
            continue;
        // A well-formed pair never ends in an escape: decoding makes a pair only of a character above U+FFFF.
        bytes += path.sliced(runStart, index - runStart).toUtf8();
        bytes += static_cast<char>(0x80 + (unit - firstEscape));
        runStart = index + 1;
    }
    bytes += path.sliced(runStart).toUtf8();
    return bytes;
}

QString pathFromNative(QByteArrayView bytes)
{
    // Decoded here rather than by Qt, which would also drop a leading U+FEFF from a name.
    QString path;
    path.reserve(bytes.size());
    qsizetype at = 0;
    while (at < bytes.size()) {
        const unsigned char lead = static_cast<unsigned char>(bytes[at]);
        if (lead < 0x80) {
            path += QLatin1Char(static_cast<char>(lead));
            ++at;
            continue;
        }
        const qsizetype length = validSequenceLength(bytes, at);
        if (length == 0) {
            path += QChar(static_cast<char16_t>(firstEscape + (lead - 0x80)));
            ++at;
            continue;
        }
        char32_t codePoint = lead & (0x7F >> length);
        for (qsizetype next = at + 1; next < at + length; ++next)
            codePoint = (codePoint << 6) | (static_cast<unsigned char>(bytes[next]) & 0x3F);
        path += QStringView(QChar::fromUcs4(codePoint));
        at += length;
    }
    return path;
}

bool holdsUndecodedBytes(QStringView path)
{
    for (const QChar character : path) {
        if (isEscape(character.unicode()))
            return true;
    }
    return false;
}

QUrl fileURL(const QString &path)
{
    if (!holdsUndecodedBytes(path))
        return QUrl::fromLocalFile(path);
    QUrl url;
    url.setScheme(QStringLiteral("file"));
    // Set as encoded text, the bytes that are not UTF-8 stay percent-encoded as they are; Qt's own conversion
    // would encode the escapes as characters.
    url.setPath(QString::fromLatin1(nativePath(path).toPercentEncoding("/")), QUrl::StrictMode);
    return url;
}

QString pathFromFileURL(const QUrl &url)
{
    if (!url.isLocalFile())
        return {};
    const QString host = url.host();
    const QByteArray path = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
    return host.isEmpty() ? pathFromNative(path) : QStringLiteral("//") + host + pathFromNative(path);
}

QString qtReachableFolder(const QString &folder)
{
    if (!holdsUndecodedBytes(folder))
        return folder;
    static std::mutex lock;
    // Never closed, and never destroyed: what was handed out must lead to the folder for as long as the process
    // lives, also on a worker still running as it exits.
    static auto *opened = new QHash<QString, int>;
    const QByteArray native = nativePath(folder);
    const std::lock_guard guard(lock);
    struct stat named {};
    struct stat held {};
    const auto known = opened->constFind(folder);
    // A folder removed and made again under the name is another folder.
    if (known == opened->constEnd() || ::stat(native.constData(), &named) != 0 || ::fstat(*known, &held) != 0
        || named.st_dev != held.st_dev || named.st_ino != held.st_ino) {
        const int descriptor = ::open(native.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (descriptor < 0)
            return folder;
        opened->insert(folder, descriptor);
    }
    return QStringLiteral("/proc/%1/fd/%2").arg(::getpid()).arg(opened->value(folder));
}

