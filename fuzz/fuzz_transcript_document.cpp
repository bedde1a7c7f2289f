// Any bytes as a stored transcript document. Its body is decoded straight from the text where its form is plain,
// and everything else goes through a JSON tree: both ways must come to the same document or the same refusal.
// A document read is written back, a stretch of the body at a time, byte for byte as the tree writes it, in
// both forms, and that text reads back as the same document.
#include "models/JsonReader.h"
#include "models/TranscriptDocument.h"

#include <QByteArray>
#include <QJsonDocument>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void fail(const char *what, const QByteArray &text)
{
    std::fprintf(stderr, "%s\ninput (%lld bytes):\n%s\n", what, static_cast<long long>(text.size()),
                 text.constData());
    std::abort();
}

Result<TranscriptDocument> readThroughTree(const QByteArray &text)
{
    const Result<QJsonObject> object = parseJsonObject(text);
    if (!object)
        return std::unexpected(object.error());
    return TranscriptDocument::fromJson(*object);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray text(reinterpret_cast<const char *>(data), qsizetype(size));
    const Result<TranscriptDocument> read = TranscriptDocument::fromJsonText(text);
    if (read != readThroughTree(text))
        fail("the body's own decoder and the whole tree read the text differently", text);
    if (!read)
        return 0;
    for (const QJsonDocument::JsonFormat format : {QJsonDocument::Indented, QJsonDocument::Compact}) {
        const QByteArray written = read->toJsonText(format);
        if (written != QJsonDocument(read->toJson()).toJson(format))
            fail("the document is not written as the tree writes it", text);
        // Qt's reader drops a U+FEFF that opens a string (a key or a value), so a document holding one cannot read
        // back whole: it is still written as the tree writes it.
        if (written.contains("\"\xEF\xBB\xBF"))
            continue;
        if (TranscriptDocument::fromJsonText(written) != read)
            fail("the written document reads back differently", text);
    }
    return 0;
}
