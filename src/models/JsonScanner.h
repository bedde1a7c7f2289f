#pragma once

#include <QByteArrayView>
#include <QString>
#include <QVarLengthArray>

#include <optional>

// Where a value lies in a JSON text: the offset of its first byte and of the byte after it.
struct JsonSpan {
    qsizetype begin = 0;
    qsizetype end = 0;

    qsizetype size() const { return end - begin; }

    bool operator==(const JsonSpan &) const = default;
};

// Walks a JSON text without building it: the members of an object are met one after another, and a value
// that is not wanted now is skipped, its form checked but nothing decoded, leaving only its span to decode it
// later. For large texts of which a listing needs a few small values and the rest only perhaps, later.
//
// It accepts what the JSON parser (QJsonDocument) accepts, with the same leniency inside strings (unknown
// escapes stand for the character itself, raw control characters pass), and decodes strings as it does;
// numbers must have the standard form. Every failure is final: once the text is found malformed, every later
// call answers none or false.
class JsonScanner {
public:
    // The text must outlive the scanner. A UTF-8 byte order mark at its start is passed over.
    explicit JsonScanner(QByteArrayView text);

    // The next character that is not white space: the first of the next value, or a separator; 0 at the end
    // of the text or once the text was found malformed.
    char peek();
    // The offset of the first byte not yet read: after `peek()`, where the next value starts; after a value
    // or the end of an object, the byte after it.
    qsizetype position() const { return m_position; }

    // Enters the object that is the next value; false when the next value is not an object.
    bool enterObject();
    // The key of the next member of the object entered last, read with its colon, so that the member's value
    // comes next and must be read or skipped. None at the end of that object, which is then left, and when
    // the text is malformed there (see `failed()`).
    std::optional<QString> nextKey();
    // The string that is the next value, decoded; none when the next value is not a well-formed string.
    std::optional<QString> readString();
    // Passes over the next value, whatever it is, checking its form; none when it is malformed.
    std::optional<JsonSpan> skipValue();

    // Whether only white space is left and nothing was malformed.
    bool atEnd();
    bool failed() const { return m_failed; }

    // Nesting deeper than this is refused, as the JSON parser refuses it.
    static constexpr qsizetype nestingLimit = 1024;

private:
    void skipWhiteSpace();
    bool fail();
    // Passes over the string that starts here, noting whether it holds escapes.
    bool skipString(bool &escaped);
    bool skipNumber();
    bool skipLiteral(QByteArrayView literal);
    // Passes over a key and its colon inside an object being skipped.
    bool skipKey();
    QString decodeString(JsonSpan span, bool escaped) const;

    QByteArrayView m_text;
    qsizetype m_position = 0;
    bool m_failed = false;
    // For each object entered and not yet left: whether no member has been read from it yet.
    QVarLengthArray<bool, 8> m_entered;
};
