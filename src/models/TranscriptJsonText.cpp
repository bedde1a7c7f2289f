#include "models/TranscriptJsonText.h"

#include "models/JsonReader.h"
#include "models/JsonStringMember.h"
#include "models/TranscriptBlockStream.h"

#include <memory>

namespace {

// Where the piece of escaped body text that starts at `start` ends: just after the first escaped line feed at
// least `pieceBytes` on, else at the body's end. Cut there, no escape and no UTF-8 sequence is split.
qint64 pieceEnd(QByteArrayView text, qint64 start, qint64 end)
{
    for (qint64 at = start + TranscriptJsonText::pieceBytes; at < end;) {
        const qsizetype found = text.sliced(0, end).indexOf(QByteArrayView("\\n"), at);
        if (found < 0)
            break;
        // A backslash escaped by the one before it is no escape of its own.
        qsizetype backslashes = 0;
        while (found - backslashes - 1 >= start && text[found - backslashes - 1] == '\\')
            ++backslashes;
        if (backslashes % 2 == 0)
            return found + 2;
        at = found + 1;
    }
    return end;
}

std::optional<QString> decodePiece(QByteArrayView escaped)
{
    QByteArray token;
    token.reserve(escaped.size() + 2);
    token.append('"').append(escaped).append('"');
    return JsonStringMember::decode(token);
}

} // namespace

Result<TranscriptJsonText> TranscriptJsonText::read(QByteArray text)
{
    TranscriptJsonText read;
    if (const std::optional<JsonSpan> token = JsonStringMember::locate(text, QLatin1StringView("body"))) {
        const JsonSpan escaped{.begin = token->begin + 1, .end = token->end - 1};
        // Every piece must decode for the whole to: the full reader decides anything the scan does not follow.
        bool decodes = true;
        for (qint64 at = escaped.begin; decodes && at < escaped.end;) {
            const qint64 end = pieceEnd(text, at, escaped.end);
            decodes = decodePiece(QByteArrayView(text).sliced(at, end - at)).has_value();
            at = end;
        }
        QByteArray rest = text.first(token->begin);
        rest += "\"\"";
        rest += QByteArrayView(text).sliced(token->end);
        Result<QJsonObject> object = decodes ? parseJsonObject(rest) : Result<QJsonObject>(QJsonObject());
        if (decodes && object) {
            object->remove(QStringLiteral("body"));
            Result<TranscriptDocument> document = TranscriptDocument::decodeMembers(*object, QString());
            if (!document)
                return std::unexpected(document.error());
            read.m_text = std::move(text);
            read.m_escapedBody = escaped;
            TranscriptBlockStream blocks(read.bodyPieces());
            document->reconcileSpeakerPaletteSlots(blocks);
            read.m_document = std::move(*document);
            return read;
        }
    }
    Result<TranscriptDocument> document = TranscriptDocument::fromJsonText(std::move(text));
    if (!document)
        return std::unexpected(document.error());
    read.m_wholeBody = std::exchange(document->body, QString());
    read.m_document = std::move(*document);
    return read;
}

std::function<std::optional<QString>()> TranscriptJsonText::bodyPieces() const
{
    if (!m_escapedBody) {
        return [body = m_wholeBody, given = false]() mutable -> std::optional<QString> {
            if (std::exchange(given, true) || body.isEmpty())
                return std::nullopt;
            return std::move(body);
        };
    }
    // The text is shared, not copied, with the pieces' reader.
    return [text = m_text, at = m_escapedBody->begin, end = m_escapedBody->end]() mutable -> std::optional<QString> {
        if (at >= end)
            return std::nullopt;
        const qint64 pieceEnd = ::pieceEnd(text, at, end);
        std::optional<QString> piece = decodePiece(QByteArrayView(text).sliced(at, pieceEnd - at));
        at = pieceEnd;
        // Checked to decode when read; a text that does not is never kept.
        return piece ? std::move(piece) : QString();
    };
}
