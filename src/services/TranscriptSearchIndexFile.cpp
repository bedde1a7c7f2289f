/*
 * Turns the stored index into a list of entries and later reads single entries back by their
 * place. In the first pass a JSON member reader hands each top-level member to a visitor, which
 * checks it and records its path, file, date and byte span. In the second, such a span is loaded
 * into a padded buffer and scanned for the document, the search text or both. The two passes share
 * no state but the file and the spans, so a span is meaningful only with the file it was taken
 * from.
 */
#include "services/TranscriptSearchIndexFile.h"

#include "models/DateForms.h"
#include "models/JsonMemberReader.h"
#include "models/JsonReader.h"
#include "platform/OpenedFile.h"
#include "services/TranscriptArchive.h"

#include <QUrl>

#include <algorithm>

namespace {

QString textOf(std::string_view text)
{
    // The view points into the scanner's buffer, so the text is copied out before the scan moves
    // on.
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// Reads each entry's file and date, and checks the form of the rest. A value of the wrong kind fails the
// entry as soon as it is met.
class EntryReader final : public JsonMemberReader::Visitor {
public:
    // Null values are read into `withdrawn` when given, and fail the file otherwise.
    explicit EntryReader(QStringList *withdrawn = nullptr)
        : m_withdrawn(withdrawn)
    {
    }

    // Leaves its findings in `m_read` for `accept`, which adds the span. The entry's members may
    // come in any order, and unknown ones are checked for form but otherwise ignored.
    bool read(const QString &key, simdjson::ondemand::value &value) override
    {
        // Reset for each member, or an entry following a withdrawn path would be taken for
        // withdrawn too.
        m_readWithdrawn = false;
        if (m_withdrawn) {
            bool isNull = false;
            if (value.is_null().get(isNull))
                return false;
            if (isNull) {
                // Only the key is set here; the other fields may still be those of the preceding
                // entry, and `accept` uses none of them for a withdrawn path.
                m_read.key = key;
                m_readWithdrawn = true;
                return true;
            }
        }
        simdjson::ondemand::object entry;
        // Without a `withdrawn` list a null also ends up here, and fails because it is no object.
        if (value.get_object().get(entry))
            return false;
        std::optional<QString> url;
        std::optional<QString> modifiedAt;
        bool transcript = false;
        bool normalizedSearchText = false;
        for (auto member : entry) {
            simdjson::ondemand::field field;
            std::string_view name;
            if (std::move(member).get(field) || field.unescaped_key().get(name))
                return false;
            simdjson::ondemand::value &memberValue = field.value();
            std::string_view text;
            if (name == "sourceURL" || name == "sourceModifiedAt") {
                if (memberValue.get_string().get(text))
                    return false;
                (name == "sourceURL" ? url : modifiedAt) = textOf(text);
            } else if (name == "normalizedSearchText") {
                simdjson::ondemand::json_type type;
                // Asking for the type does not consume the value, so `readValue` can still go
                // through it to check its form; nothing of the text is kept.
                if (memberValue.type().get(type) || type != simdjson::ondemand::json_type::string
                    || !JsonMemberReader::readValue(memberValue))
                    return false;
                normalizedSearchText = true;
            } else if (name == "transcript") {
                simdjson::ondemand::json_type type;
                if (memberValue.type().get(type) || type != simdjson::ondemand::json_type::object
                    || !JsonMemberReader::readValue(memberValue))
                    return false;
                transcript = true;
            } else if (!JsonMemberReader::readValue(memberValue)) {
                return false;
            }
        }
        // The optionals and flags tell a missing member from an empty one: an empty search text
        // passes, an absent one fails the entry.
        if (!url || !modifiedAt || !transcript || !normalizedSearchText)
            return false;
        std::optional<QDateTime> modified = fromIso8601(*modifiedAt);
        const QUrl parsed = QUrl::fromEncoded(url->toUtf8(), QUrl::StrictMode);
        // A well-formed URL with another scheme than file is refused as well, since it names no
        // path whose date could be compared.
        if (!modified || !parsed.isValid() || !parsed.isLocalFile())
            return false;
        // The span is not known yet, so `place` stays empty until `accept` fills it.
        m_read = IndexFileEntry{.key = key, .sourceURL = parsed.toLocalFile(), .sourceModifiedAt = std::move(*modified), .place = {}};
        return true;
    }

    void accept(JsonSpan span) override
    {
        if (m_readWithdrawn) {
            m_withdrawn->append(m_read.key);
            return;
        }
        m_read.place = span;
        entries.append(m_read);
    }

    QList<IndexFileEntry> entries;

private:
    // Not owned; null when a null value is to fail the file.
    QStringList *m_withdrawn;
    IndexFileEntry m_read;
    bool m_readWithdrawn = false;
};

std::optional<QList<IndexFileEntry>> readEntries(const OpenedFile &file, QStringList *withdrawn)
{
    EntryReader reader(withdrawn);
    // An entry holds a transcript's document and its search text, each no larger than a transcript file.
    constexpr qint64 longestEntry = 2 * TranscriptArchive::largestTranscriptFileSize + 1024 * 1024;
    const JsonMemberReader members(
        file.size(), [&file](qint64 offset, char *into, qint64 length) { return file.read(offset, into, length); },
        JsonMemberReader::defaultWindow, longestEntry);
    // One refused member gives up the whole list, including the entries already gathered.
    if (!members.readMembers(reader))
        return std::nullopt;
    // A member of a local object is not moved implicitly on return, so without the move the list
    // would be copied.
    return std::move(reader.entries);
}

} // namespace

std::optional<QList<IndexFileEntry>> readIndexFileEntries(const OpenedFile &file)
{
    return readEntries(file, nullptr);
}

std::optional<QList<IndexFileEntry>> readIndexChangesFileEntries(const OpenedFile &file, QStringList &withdrawn)
{
    withdrawn.clear();
    std::optional<QList<IndexFileEntry>> entries = readEntries(file, &withdrawn);
    // Paths gathered before the failure are dropped, so the caller never gets withdrawals without
    // the entries that belong with them.
    if (!entries)
        withdrawn.clear();
    return entries;
}

std::optional<QByteArray> readIndexFileEntryText(const OpenedFile &file, JsonSpan place, qsizetype padding)
{
    // The buffer starts uninitialised because both parts are filled below: a place of 100 bytes
    // with a padding of 64 gives 164 bytes, the last 64 of them zero.
    QByteArray text(place.size() + padding, Qt::Uninitialized);
    if (!file.read(place.begin, text.data(), place.size()))
        return std::nullopt;
    std::fill(text.begin() + place.size(), text.end(), '\0');
    return text;
}

namespace {

// The parts asked for of the entry at `place`; none when one of them cannot be read back or does not decode.
// A part not asked for is passed over unread.
std::optional<IndexFileContent> readParts(const OpenedFile &file, JsonSpan place, bool wantsTranscript,
                                          bool wantsSearchText)
{
    // Must live until the function returns, as the parser and the views taken below point into
    // this buffer.
    const std::optional<QByteArray> padded = readIndexFileEntryText(file, place, qsizetype(simdjson::SIMDJSON_PADDING));
    simdjson::ondemand::parser parser;
    simdjson::ondemand::document document;
    simdjson::ondemand::object entry;
    // The scanner gets the entry's length and the buffer's full size separately: the difference is
    // the padding it may read but not parse. `padded` is tested first, so it is not dereferenced
    // when the read failed.
    if (!padded || parser.iterate(padded->constData(), size_t(place.size()), size_t(padded->size())).get(document)
        || document.get_object().get(entry))
        return std::nullopt;
    // Two layers: the outer is empty when the entry has no "transcript", the inner holds an error
    // when the document does not decode.
    std::optional<Result<TranscriptDocument>> transcript;
    std::optional<QString> normalizedSearchText;
    for (auto member : entry) {
        simdjson::ondemand::field field;
        std::string_view key;
        std::string_view text;
        if (std::move(member).get(field) || field.unescaped_key().get(key))
            return std::nullopt;
        if (key == "transcript" && wantsTranscript) {
            simdjson::ondemand::object object;
            if (field.value().get_object().get(object) || object.raw_json().get(text))
                return std::nullopt;
            // Wraps the object's bytes without copying them.
            transcript = TranscriptDocument::fromJsonText(QByteArray::fromRawData(text.data(), qsizetype(text.size())));
        } else if (key == "normalizedSearchText" && wantsSearchText) {
            simdjson::ondemand::value &value = field.value();
            normalizedSearchText = JsonMemberReader::readString(value);
            if (!normalizedSearchText)
                return std::nullopt;
        }
    }
    // Only the parts asked for can fail the read, so a document that does not decode does not keep
    // the search text from being read.
    if ((wantsTranscript && (!transcript || !*transcript)) || (wantsSearchText && !normalizedSearchText))
        return std::nullopt;
    // A part not asked for comes back as an empty value, so callers must take only what they
    // requested.
    return IndexFileContent{wantsTranscript ? std::move(**transcript) : TranscriptDocument(),
                            wantsSearchText ? std::move(*normalizedSearchText) : QString()};
}

} // namespace

std::optional<IndexFileContent> readIndexFileContent(const OpenedFile &file, JsonSpan place)
{
    return readParts(file, place, true, true);
}

std::optional<TranscriptDocument> readIndexFileTranscript(const OpenedFile &file, JsonSpan place)
{
    std::optional<IndexFileContent> content = readParts(file, place, true, false);
    return content ? std::optional(std::move(content->transcript)) : std::nullopt;
}

std::optional<QString> readIndexFileSearchText(const OpenedFile &file, JsonSpan place)
{
    std::optional<IndexFileContent> content = readParts(file, place, false, true);
    return content ? std::optional(std::move(content->normalizedSearchText)) : std::nullopt;
}
