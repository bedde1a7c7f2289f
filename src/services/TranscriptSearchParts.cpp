#include "services/TranscriptSearchParts.h"

#include "models/DateForms.h"
#include "models/JsonStringMember.h"
#include "models/SearchText.h"
#include "models/StoredName.h"
#include "models/TextLines.h"
#include "models/TranscriptBlockStream.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <simdjson.h>

#include <algorithm>
#include <string>
#include <string_view>

namespace {

using simdjson::ondemand::json_type;

// The query in both forms the scan compares: as the search normalised it, and, when it is ASCII, as bytes.
struct Query {
    QString text;
    std::string ascii;
};

bool isJsonSpace(char character)
{
    return character == ' ' || character == '\t' || character == '\n' || character == '\r';
}

char asciiLower(char character)
{
    return character >= 'A' && character <= 'Z' ? char(character + ('a' - 'A')) : character;
}

// Whether the bytes hold the lower-case ASCII needle, their letters' case ignored.
bool containsIgnoringAsciiCase(std::string_view text, std::string_view needle)
{
    if (needle.empty())
        return true;
    const char first = needle.front();
    const char firstUpper = first >= 'a' && first <= 'z' ? char(first - ('a' - 'A')) : first;
    for (size_t at = 0; at + needle.size() <= text.size(); ++at) {
        if (text[at] != first && text[at] != firstUpper)
            continue;
        size_t matched = 1;
        while (matched < needle.size() && asciiLower(text[at + matched]) == needle[matched])
            ++matched;
        if (matched == needle.size())
            return true;
    }
    return false;
}

// Text that reads as it lies: ASCII without escapes, whose search form is its bytes with A-Z lowered.
bool isPlain(std::string_view inner)
{
    return std::ranges::none_of(inner, [](char byte) { return byte == '\\' || (byte & 0x80) != 0; });
}

// The inner bytes of a string value (its quotes dropped); none for a value that is no string.
std::optional<std::string_view> stringInner(simdjson::ondemand::value &value)
{
    std::string_view token = value.raw_json_token();
    while (!token.empty() && isJsonSpace(token.back()))
        token.remove_suffix(1);
    if (token.size() < 2 || token.front() != '"' || token.back() != '"')
        return std::nullopt;
    return token.substr(1, token.size() - 2);
}

std::optional<QString> decodeInner(std::string_view inner)
{
    QByteArray token;
    token.reserve(qsizetype(inner.size()) + 2);
    token += '"';
    token += QByteArrayView(inner.data(), qsizetype(inner.size()));
    token += '"';
    return JsonStringMember::decode(token);
}

std::optional<QString> readString(simdjson::ondemand::value &value)
{
    const std::optional<std::string_view> inner = stringInner(value);
    return inner ? decodeInner(*inner) : std::nullopt;
}

bool isNull(simdjson::ondemand::value &value)
{
    json_type type;
    return !value.type().get(type) && type == json_type::null;
}

// Whether the texts, each a string's inner bytes, joined by single spaces hold the query as the search compares.
bool joinedHold(std::initializer_list<std::string_view> parts, const Query &query, bool &malformed)
{
    if (std::ranges::all_of(parts, isPlain)) {
        if (query.ascii.empty())
            return false;
        thread_local std::string joined;
        joined.clear();
        for (const std::string_view part : parts) {
            joined += part;
            joined += ' ';
        }
        joined.pop_back();
        return containsIgnoringAsciiCase(joined, query.ascii);
    }
    QStringList decoded;
    for (const std::string_view part : parts) {
        std::optional<QString> text = decodeInner(part);
        if (!text) {
            malformed = true;
            return false;
        }
        decoded.append(std::move(*text));
    }
    return searchLowercased(decoded.join(QLatin1Char(' '))).contains(query.text);
}

// The body's first line holding the query, or an empty text when none does; none for a malformed string. The
// body is gone through a run at a time, runs parted by the escaped line feeds and carriage returns: a plain run is
// one line, compared as it lies; any other is decoded, and holds the query when one of its lines does, since a
// query without line breaks cannot reach across one.
std::optional<QString> firstBodyLineHolding(std::string_view body, const Query &query)
{
    size_t runStart = 0;
    bool plain = true;
    size_t at = 0;
    while (true) {
        const bool ends = at >= body.size();
        const bool breaksLine = !ends && body[at] == '\\' && at + 1 < body.size()
            && (body[at + 1] == 'n' || body[at + 1] == 'r');
        if (ends || breaksLine) {
            const std::string_view run = body.substr(runStart, at - runStart);
            if (plain) {
                if (!query.ascii.empty() && containsIgnoringAsciiCase(run, query.ascii))
                    return QString::fromLatin1(run.data(), qsizetype(run.size()));
            } else {
                std::optional<QString> decoded = decodeInner(run);
                if (!decoded)
                    return std::nullopt;
                if (searchLowercased(*decoded).contains(query.text))
                    return decoded;
            }
            if (ends)
                return QString();
            at += 2;
            runStart = at;
            plain = true;
            continue;
        }
        const char byte = body[at];
        if (byte == '\\') {
            plain = false;
            at += at + 1 < body.size() && body[at + 1] == 'u' ? 6 : 2;
            // An escape cut off by the string's end is malformed, as decoding the run will tell.
            at = std::min(at, body.size());
            continue;
        }
        if (byte & 0x80)
            plain = false;
        ++at;
    }
}

// Where the piece of the body's inner bytes that starts at `from` ends: after the first escaped line feed at least
// `length` bytes on, or at the body's end.
size_t pieceEnd(std::string_view body, size_t from, size_t length)
{
    size_t at = from;
    while (at < body.size()) {
        if (body[at] != '\\') {
            ++at;
            continue;
        }
        const bool lineFeed = at + 1 < body.size() && body[at + 1] == 'n';
        at = std::min(at + (at + 1 < body.size() && body[at + 1] == 'u' ? 6 : 2), body.size());
        if (lineFeed && at - from >= length)
            return at;
    }
    return body.size();
}

// The body's first block with text, which the snippet of a hit for an empty query shows, written alone as a body
// that reads back as that block; an empty body when no block has text; none for a malformed string. The body is
// decoded a few lines at a time, and only as far as that block.
std::optional<QString> firstTextBlockBody(std::string_view body)
{
    constexpr size_t pieceLength = 4096;
    size_t at = 0;
    bool malformed = false;
    TranscriptBlockStream blocks(
        [&]() -> std::optional<QString> {
            if (malformed || at >= body.size())
                return std::nullopt;
            const size_t end = pieceEnd(body, at, pieceLength);
            std::optional<QString> piece = decodeInner(body.substr(at, end - at));
            at = end;
            malformed = !piece;
            return piece;
        },
        qsizetype(pieceLength));
    for (QList<TranscriptBlock> stretch = blocks.next(); !stretch.isEmpty() && !malformed; stretch = blocks.next()) {
        const auto first = std::ranges::find_if(stretch, [](const TranscriptBlock &block) { return !block.text.isEmpty(); });
        if (first != stretch.end())
            return TranscriptBlockParser::serialize({*first});
    }
    return malformed ? std::nullopt : std::optional(QString());
}

// Hands each member of the object to `read(key, value)`, in order; false when the object is malformed or `read`
// refuses a member.
template <typename Read>
bool readMembers(simdjson::ondemand::object &object, Read read)
{
    for (auto member : object) {
        simdjson::ondemand::field field;
        std::string_view key;
        if (std::move(member).get(field) || field.unescaped_key().get(key) || !read(key, field.value()))
            return false;
    }
    return true;
}

// The supporting file's entry when it holds the query, none when it does not; outer none when it is not in the
// form the scan follows.
std::optional<std::optional<SourceArtifactEntry>> entryHolding(simdjson::ondemand::object &entry, const Query &query)
{
    std::optional<std::string_view> timestamp, author, text;
    const bool read = readMembers(entry, [&](std::string_view key, simdjson::ondemand::value &value) {
        std::optional<std::string_view> *slot = key == "timestamp" ? &timestamp
                                              : key == "author"    ? &author
                                              : key == "text"      ? &text
                                                                   : nullptr;
        // A member given twice, or a null or anything else that is no string, is left to the decoder.
        return !slot || (!*slot && (*slot = stringInner(value)));
    });
    if (!read || !text)
        return std::nullopt;
    bool malformed = false;
    const bool holds = timestamp && author ? joinedHold({*timestamp, *author, *text}, query, malformed)
                     : timestamp           ? joinedHold({*timestamp, *text}, query, malformed)
                     : author              ? joinedHold({*author, *text}, query, malformed)
                                           : joinedHold({*text}, query, malformed);
    if (malformed)
        return std::nullopt;
    if (!holds)
        return std::optional<SourceArtifactEntry>();
    SourceArtifactEntry found;
    const std::optional<QString> decodedText = decodeInner(*text);
    const std::optional<QString> decodedTimestamp = timestamp ? decodeInner(*timestamp) : std::nullopt;
    const std::optional<QString> decodedAuthor = author ? decodeInner(*author) : std::nullopt;
    if (!decodedText || bool(timestamp) != bool(decodedTimestamp) || bool(author) != bool(decodedAuthor))
        return std::nullopt;
    found.text = *decodedText;
    found.timestamp = decodedTimestamp;
    found.author = decodedAuthor;
    return std::optional(std::move(found));
}

// A supporting file's parts: what its hit shows, and its first entry holding the query, if any.
std::optional<SourceArtifact> artifactParts(simdjson::ondemand::object &artifact, const Query &query)
{
    SourceArtifact parts;
    std::optional<QString> id, kind, originalFileName, relativePath;
    bool hasEntries = false;
    const bool read = readMembers(artifact, [&](std::string_view key, simdjson::ondemand::value &value) {
        std::optional<QString> *text = key == "id"                 ? &id
                                     : key == "kind"               ? &kind
                                     : key == "originalFileName" ? &originalFileName
                                     : key == "relativePath"     ? &relativePath
                                                                   : nullptr;
        if (text)
            return !*text && (*text = readString(value)).has_value();
        if (key != "entries")
            return true;
        simdjson::ondemand::array entries;
        if (std::exchange(hasEntries, true) || value.get_array().get(entries))
            return false;
        for (auto element : entries) {
            simdjson::ondemand::object entry;
            if (std::move(element).get(entry))
                return false;
            // Only the first entry holding the query counts; the others are passed over unread.
            if (!parts.entries.isEmpty())
                continue;
            std::optional<std::optional<SourceArtifactEntry>> holding = entryHolding(entry, query);
            if (!holding)
                return false;
            if (*holding)
                parts.entries.append(std::move(**holding));
        }
        return true;
    });
    const std::optional<SourceArtifactKind> storedKind = kind ? fromStoredName<SourceArtifactKind>(*kind) : std::nullopt;
    if (!read || !id || !storedKind || !originalFileName || !relativePath || !hasEntries)
        return std::nullopt;
    parts.id = std::move(*id);
    parts.kind = *storedKind;
    parts.originalFileName = std::move(*originalFileName);
    parts.relativePath = std::move(*relativePath);
    return parts;
}

std::optional<TranscriptImportProvenance> importProvenance(simdjson::ondemand::value &value)
{
    simdjson::ondemand::object object;
    std::string_view json;
    if (value.get_object().get(object) || object.raw_json().get(json))
        return std::nullopt;
    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArray::fromRawData(json.data(), qsizetype(json.size())));
    if (!document.isObject())
        return std::nullopt;
    Result<TranscriptImportProvenance> provenance = TranscriptImportProvenance::fromJson(document.object());
    return provenance ? std::optional(std::move(*provenance)) : std::nullopt;
}

std::optional<TranscriptDocument> transcriptParts(simdjson::ondemand::object &transcript, const Query &query)
{
    TranscriptDocument parts;
    std::optional<QString> body, title, recordingFolderPath, updatedAt;
    bool hasProvenance = false;
    bool hasArtifacts = false;
    const bool read = readMembers(transcript, [&](std::string_view key, simdjson::ondemand::value &value) {
        if (key == "body") {
            const std::optional<std::string_view> inner = body ? std::nullopt : stringInner(value);
            if (!inner)
                return false;
            body = query.text.isEmpty() ? firstTextBlockBody(*inner) : firstBodyLineHolding(*inner, query);
            return body.has_value();
        }
        if (key == "title" || key == "recordingFolderPath" || key == "updatedAt") {
            std::optional<QString> &text = key == "title" ? title : key == "updatedAt" ? updatedAt : recordingFolderPath;
            return !text && (text = readString(value)).has_value();
        }
        if (key == "importProvenance") {
            if (std::exchange(hasProvenance, true))
                return false;
            return isNull(value) || (parts.importProvenance = importProvenance(value)).has_value();
        }
        // An empty query finds nothing in the supporting files.
        if (key != "sourceArtifacts" || query.text.isEmpty())
            return true;
        simdjson::ondemand::array artifacts;
        if (std::exchange(hasArtifacts, true))
            return false;
        if (isNull(value))
            return true;
        if (value.get_array().get(artifacts))
            return false;
        for (auto element : artifacts) {
            simdjson::ondemand::object artifact;
            if (std::move(element).get(artifact))
                return false;
            std::optional<SourceArtifact> artifactPart = artifactParts(artifact, query);
            if (!artifactPart)
                return false;
            parts.sourceArtifacts.append(std::move(*artifactPart));
        }
        return true;
    });
    if (!read)
        return std::nullopt;
    const std::optional<QDateTime> updated = updatedAt ? fromIso8601(*updatedAt) : std::nullopt;
    if (!body || !title || !recordingFolderPath || !updated)
        return std::nullopt;
    parts.body = std::move(*body);
    parts.title = std::move(*title);
    parts.recordingFolderPath = std::move(*recordingFolderPath);
    parts.updatedAt = *updated;
    return parts;
}

} // namespace

std::optional<TranscriptDocument> searchedTranscriptParts(const StoredTranscriptText &stored, const QString &query)
{
    if (std::ranges::any_of(query, isNewlineCharacter))
        return std::nullopt;
    Query compared{.text = query, .ascii = {}};
    if (std::ranges::all_of(query, [](QChar character) { return character.unicode() < 0x80; }))
        compared.ascii = query.toStdString();

    // One parser per searching thread, which keeps the buffers the transcripts it read needed, several times their
    // size: a meeting of days gets a parser of its own, let go once it is read, so that no thread holds on to them.
    constexpr qsizetype largestKeptParse = 1024 * 1024;
    thread_local simdjson::ondemand::parser keptParser;
    std::optional<simdjson::ondemand::parser> ownParser;
    if (stored.length > largestKeptParse)
        ownParser.emplace();
    simdjson::ondemand::parser &parser = ownParser ? *ownParser : keptParser;
    simdjson::ondemand::document document;
    simdjson::ondemand::object object;
    if (parser.iterate(stored.json.constData(), size_t(stored.length), size_t(stored.json.size())).get(document)
        || document.get_object().get(object))
        return std::nullopt;
    return transcriptParts(object, compared);
}
