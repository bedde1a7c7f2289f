// Shared by the supporting-file fuzz targets: what every parse must hold, whatever the bytes.
#pragma once

#include "SourceArtifactParser.h"

#include <QByteArray>
#include <QRegularExpression>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace fuzzing {

[[noreturn]] inline void fail(const char *what, const QByteArray &input, const QString &detail = {})
{
    std::fprintf(stderr, "%s\n%s\ninput (%lld bytes):\n%s\n", what, detail.toUtf8().constData(),
                 static_cast<long long>(input.size()), input.toHex(' ').constData());
    std::abort();
}

// UTF-8 as the standard defines it, written out independently of Qt's decoder: shortest forms only, no
// surrogates, nothing above U+10FFFF.
inline bool isValidUtf8(const QByteArray &bytes)
{
    const auto *data = reinterpret_cast<const unsigned char *>(bytes.constData());
    const qsizetype size = bytes.size();
    qsizetype index = 0;
    while (index < size) {
        const unsigned char lead = data[index];
        int length = 0;
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        if (lead < 0x80) {
            ++index;
            continue;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            if (lead == 0xE0)
                low = 0xA0;
            if (lead == 0xED)
                high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            if (lead == 0xF0)
                low = 0x90;
            if (lead == 0xF4)
                high = 0x8F;
        } else {
            return false;
        }
        if (index + length > size)
            return false;
        for (int offset = 1; offset < length; ++offset) {
            const unsigned char next = data[index + offset];
            if (next < (offset == 1 ? low : 0x80) || next > (offset == 1 ? high : 0xBF))
                return false;
        }
        index += length;
    }
    return true;
}

inline bool isCanonicalTime(const QString &text)
{
    static const QRegularExpression form(QStringLiteral(R"(^(?:[0-5][0-9]:[0-5][0-9]|[1-9][0-9]*:[0-5][0-9]:[0-5][0-9])$)"));
    return form.match(text).hasMatch();
}

// Runs the parser and checks the result against the rules every file kind shares: exactly the invalid UTF-8
// inputs fail as such, a failure is one of `allowedFailures`, entries are numbered from 0, and each time is in
// canonical form and reads back as itself.
inline void checkParse(const std::uint8_t *data, std::size_t size, const QString &extension, SourceArtifactKind kind,
                       const QStringList &allowedFailures, bool everyEntryTimed)
{
    const QByteArray input(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const Result<QList<SourceArtifactEntry>> parsed = SourceArtifactParser().parse(input, extension, kind);
    const bool validUtf8 = isValidUtf8(input);
    if (!parsed) {
        const QString &message = parsed.error().message;
        if (parsed.error().is(SourceArtifactParserError::notUTF8) == validUtf8)
            fail("the UTF-8 check disagrees with the definition", input, message);
        if (validUtf8 && !allowedFailures.contains(message))
            fail("an unexpected failure", input, message);
        return;
    }
    if (!validUtf8)
        fail("invalid UTF-8 was accepted", input);
    if (parsed->isEmpty())
        fail("a parse succeeded without entries", input);
    for (qsizetype index = 0; index < parsed->size(); ++index) {
        const SourceArtifactEntry &entry = parsed->at(index);
        if (entry.id != QString::number(index))
            fail("entries are not numbered in order", input, entry.id);
        if (everyEntryTimed && (!entry.timestamp || entry.text.isEmpty()))
            fail("a caption entry without a time or text", input, entry.text);
        if (!entry.timestamp)
            continue;
        if (!isCanonicalTime(*entry.timestamp))
            fail("a time not in canonical form", input, *entry.timestamp);
        // Times beyond a few thousand years lose their seconds in a double; below that they must read back.
        const std::optional<double> seconds = SourceArtifactParser::timestampSeconds(*entry.timestamp);
        if (entry.timestamp->size() < 12
            && (!seconds || SourceArtifactParser::canonicalTimestamp(*seconds) != *entry.timestamp))
            fail("a canonical time does not read back as itself", input, *entry.timestamp);
    }
}

} // namespace fuzzing
