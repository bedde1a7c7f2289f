#pragma once

// The members of a JSON text in memory as the member reader hands them on, for the reader's tests and its fuzz
// target: each member's key and the exact text of its value.

#include "models/JsonMemberReader.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <utility>

using JsonMembers = QList<std::pair<QString, QByteArray>>;

// Reads every value whole, and notes each member that the reader confirms.
class CollectingJsonMemberVisitor final : public JsonMemberReader::Visitor {
public:
    explicit CollectingJsonMemberVisitor(const QByteArray &text)
        : m_text(text)
    {
    }

    bool read(const QString &key, simdjson::ondemand::value &value) override
    {
        m_key = key;
        return JsonMemberReader::readValue(value);
    }

    void accept(JsonSpan span) override { members.append({m_key, m_text.mid(span.begin, span.size())}); }

    JsonMembers members;

private:
    const QByteArray &m_text;
    QString m_key;
};

// The members of `text` read through windows of the given size; none when the text is refused. Every read
// must lie inside the text.
inline std::optional<JsonMembers> jsonMembersOf(const QByteArray &text, qint64 window)
{
    CollectingJsonMemberVisitor visitor(text);
    bool readInside = true;
    const JsonMemberReader reader(
        text.size(),
        [&](qint64 offset, char *into, qint64 length) {
            readInside &= offset >= 0 && length >= 0 && offset + length <= text.size();
            if (readInside)
                std::copy_n(text.constData() + offset, length, into);
            return readInside;
        },
        window);
    const bool read = reader.readMembers(visitor);
    if (!readInside)
        std::abort();
    return read ? std::optional<JsonMembers>(visitor.members) : std::nullopt;
}
