#include "models/JsonMemberReader.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QScopeGuard>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string_view>

namespace {

// A window is read as the one element of an array: "[", the window, what closes it, "]". Inside an array the
// object may go on past the window's end; a document that is the object itself would have to end with it.
constexpr qint64 opening = 1;
constexpr qint64 closing = 2;

// The deepest value a window may hold: the nesting the JSON parser (QJsonDocument) accepts, 1024 with the
// text's object counted, and one level more for the array around the window.
constexpr int32_t deepestLevel = 1024 + 1;

bool isWhiteSpace(char character)
{
    return character == ' ' || character == '\t' || character == '\n' || character == '\r';
}

// Whether a string token (its quotes, then maybe white space) holds only the escapes standard JSON has and no
// control character: Qt's reader lets others pass.
bool holdsOnlyStandardEscapes(std::string_view token)
{
    if (token.empty() || token.front() != '"')
        return false;
    for (size_t at = 1; at < token.size(); ++at) {
        const auto character = static_cast<unsigned char>(token[at]);
        if (character == '"')
            return true;
        if (character < 0x20)
            return false;
        if (character != '\\')
            continue;
        if (++at >= token.size())
            return false;
        if (token[at] == 'u') {
            if (at + 4 >= token.size() || !std::all_of(token.begin() + at + 1, token.begin() + at + 5, [](char digit) {
                    return std::isxdigit(static_cast<unsigned char>(digit)) != 0;
                }))
                return false;
            at += 4;
        } else if (std::string_view("\"\\/bfnrt").find(token[at]) == std::string_view::npos) {
            return false;
        }
    }
    return false;
}

bool isContinuationByte(char byte)
{
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

} // namespace

JsonMemberReader::JsonMemberReader(qint64 size, ReadBytes read, qint64 window, qint64 longestMember)
    : m_size(size)
    , m_read(std::move(read))
    , m_window(std::max<qint64>(window, 2))
    , m_longestMember(longestMember)
{
}

bool JsonMemberReader::readMembers(Visitor &visitor) const
{
    simdjson::ondemand::parser parser;
    // The window's bytes start after the room for the opening bracket, and are followed by room for what closes
    // it and the parser's padding.
    std::vector<char> buffer;
    qint64 offset = 0;
    qint64 filled = 0;
    qint64 window = m_window;
    for (;;) {
        const qint64 length = std::min(window, m_size - offset);
        const qint64 capacity = opening + length + closing + qint64(simdjson::SIMDJSON_PADDING);
        if (qint64(buffer.size()) < capacity)
            buffer.resize(capacity);
        if (length > filled && !m_read(offset + filled, buffer.data() + opening + filled, length - filled))
            return false;
        filled = length;
        const bool reachesEnd = offset + filled == m_size;
        // A text that does not open an object is none, however long a window were made: a file of zeros, say.
        if (offset == 0) {
            const char *const text = buffer.data() + opening;
            const char *const first = std::find_if_not(text, text + filled, isWhiteSpace);
            if (first != text + filled && *first != '{')
                return false;
        }

        const WindowResult result = readWindow(parser, buffer.data(), filled, qint64(buffer.size()), offset, reachesEnd, visitor);
        if (result.objectClosed)
            return isWhiteSpaceFrom(offset + result.at, buffer);
        if (reachesEnd)
            return false;
        if (result.at == 0) {
            // No member was read whole from this window (it ends inside the first, or the text is malformed
            // there): the next one is twice as long, as long as a member can be.
            if (window >= m_longestMember)
                return false;
            window = std::min(window * 2, m_longestMember);
            continue;
        }
        // The next window starts with the comma after the last member read, which opens an object of the
        // members that are left.
        std::memmove(buffer.data() + opening, buffer.data() + opening + result.at, filled - result.at);
        offset += result.at;
        filled -= result.at;
        if (buffer[opening] != ',')
            return false;
        buffer[opening] = '{';
    }
}

JsonMemberReader::WindowResult JsonMemberReader::readWindow(simdjson::ondemand::parser &parser, char *buffer,
                                                            qint64 length, qint64 capacity, qint64 offset,
                                                            bool reachesEnd, Visitor &visitor) const
{
    char *const window = buffer + opening;
    // Short of the text's end, the window is cut where it splits no UTF-8 sequence and no escape, so that a
    // window holding whole members never fails for the cut alone (and grows for nothing).
    qint64 cut = length;
    if (!reachesEnd) {
        cut = length - 1;
        while (cut > 0 && (isContinuationByte(window[cut]) || window[cut - 1] == '\\'))
            --cut;
    }
    // The window's end is overwritten for the parser, and put back for the next window.
    const QByteArray afterCut(window + cut, length - cut);
    const auto restore = qScopeGuard([&] { std::memcpy(window + cut, afterCut.constData(), afterCut.size()); });
    // The parser's padding is zeros, as it pads texts itself: a bracket there could be taken for the end of
    // an array that the window leaves open.
    buffer[0] = '[';
    simdjson::ondemand::document document;
    const auto parseWith = [&](std::string_view ending) {
        std::memcpy(window + cut, ending.data(), ending.size());
        std::memset(window + cut + ending.size(), 0, simdjson::SIMDJSON_PADDING);
        return parser.iterate(simdjson::padded_string_view(buffer, opening + cut + ending.size(), capacity)).get(document);
    };
    // A window that ends inside a string (where most of a large text lies) has it closed first; when it did
    // not, the quote opens a string that never closes, and the window is read as it is.
    simdjson::error_code error = reachesEnd ? parseWith("]") : parseWith("\"]");
    if (!reachesEnd && error == simdjson::UNCLOSED_STRING)
        error = parseWith("]");

    simdjson::ondemand::array around;
    simdjson::ondemand::object members;
    WindowResult result;
    if (error || document.get_array().get(around) || around.at(0).get_object().get(members))
        return result;
    bool anyMember = false;
    for (auto member : members) {
        anyMember = true;
        simdjson::ondemand::field field;
        std::string_view key;
        if (std::move(member).get(field) || field.unescaped_key().get(key))
            return result;
        simdjson::ondemand::value value = field.value();
        const char *const begin = value.raw_json_token().data();
        const int32_t depth = document.current_depth();
        if (!visitor.read(QString::fromUtf8(key.data(), qsizetype(key.size())), value))
            return result;
        // A member is known to be whole only when a token of the text follows it, and read whole only when the
        // parser is back at the level of the members.
        const char *after = nullptr;
        if (document.current_depth() != depth - 1 || document.current_location().get(after) || after >= window + cut)
            return result;
        const char *end = after;
        while (isWhiteSpace(end[-1]))
            --end;
        visitor.accept(JsonSpan{offset + (begin - window), offset + (end - window)});
        result.at = after - window;
    }
    // The object has ended: the array's closing bracket, after the cut, must come next. A window that goes on
    // after a member read from an earlier one must hold another member, or its comma was one too many.
    const char *after = nullptr;
    if ((offset > 0 && !anyMember) || document.current_location().get(after) || after < window + cut)
        return result;
    return WindowResult{.objectClosed = true, .at = cut};
}

bool JsonMemberReader::isWhiteSpaceFrom(qint64 offset, std::vector<char> &scratch) const
{
    while (offset < m_size) {
        const qint64 length = std::min(qint64(scratch.size()), m_size - offset);
        if (!m_read(offset, scratch.data(), length))
            return false;
        if (!std::all_of(scratch.data(), scratch.data() + length, isWhiteSpace))
            return false;
        offset += length;
    }
    return true;
}

bool JsonMemberReader::readValue(simdjson::ondemand::value &value)
{
    simdjson::ondemand::json_type type;
    if (value.type().get(type))
        return false;
    // The parser leaves nesting to its caller, and here each level is a call: the limit keeps the stack short.
    const bool nested = type == simdjson::ondemand::json_type::object || type == simdjson::ondemand::json_type::array;
    if (nested && value.current_depth() > deepestLevel)
        return false;
    switch (type) {
    case simdjson::ondemand::json_type::object: {
        simdjson::ondemand::object object;
        if (value.get_object().get(object))
            return false;
        for (auto member : object) {
            simdjson::ondemand::field field;
            std::string_view key;
            if (std::move(member).get(field) || field.unescaped_key().get(key) || !readValue(field.value()))
                return false;
        }
        return true;
    }
    case simdjson::ondemand::json_type::array: {
        simdjson::ondemand::array array;
        if (value.get_array().get(array))
            return false;
        for (auto element : array) {
            simdjson::ondemand::value item;
            if (std::move(element).get(item) || !readValue(item))
                return false;
        }
        return true;
    }
    case simdjson::ondemand::json_type::string: {
        const std::string_view token = value.raw_json_token();
        std::string_view text;
        const simdjson::error_code error = value.get_string().get(text);
        return error == simdjson::SUCCESS || (error == simdjson::STRING_ERROR && stringWithLoneSurrogates(token));
    }
    case simdjson::ondemand::json_type::number: {
        double number = 0;
        return value.get_double().get(number) == simdjson::SUCCESS;
    }
    case simdjson::ondemand::json_type::boolean: {
        bool boolean = false;
        return value.get_bool().get(boolean) == simdjson::SUCCESS;
    }
    case simdjson::ondemand::json_type::null: {
        bool isNull = false;
        return value.is_null().get(isNull) == simdjson::SUCCESS && isNull;
    }
    }
    return false;
}

std::optional<QString> JsonMemberReader::readString(simdjson::ondemand::value &value)
{
    const std::string_view token = value.raw_json_token();
    std::string_view text;
    const simdjson::error_code error = value.get_string().get(text);
    if (error == simdjson::SUCCESS)
        return QString::fromUtf8(text.data(), qsizetype(text.size()));
    if (error == simdjson::STRING_ERROR)
        return stringWithLoneSurrogates(token);
    return std::nullopt;
}

std::optional<QString> JsonMemberReader::stringWithLoneSurrogates(std::string_view token)
{
    // Every byte of the text was already checked to be UTF-8; with the escapes checked too, what is left for
    // Qt's reader to judge is how the escaped units pair.
    if (!holdsOnlyStandardEscapes(token))
        return std::nullopt;
    const QByteArray wrapped = '[' + QByteArray(token.data(), qsizetype(token.size())) + ']';
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(wrapped, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray() || document.array().size() != 1
        || !document.array().first().isString())
        return std::nullopt;
    return document.array().first().toString();
}
