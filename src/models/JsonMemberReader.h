#pragma once

#include "models/JsonSpan.h"

#include <QString>

#include <simdjson.h>

#include <functional>
#include <limits>
#include <optional>
#include <string_view>
#include <vector>

// Reads the members of a JSON text's top-level object one after another, a window of the text at a time, so
// that a text of many large members is never held whole, nor copied into fresh memory all at once: only the
// members in the window are. Every value is read whole and its form checked, so a text passes only when it is
// one well-formed object (standard JSON in UTF-8, nested at most 1024 deep) with nothing after it but white
// space.
class JsonMemberReader {
public:
    // Reads the `length` bytes of the text at `offset` into `into`; false when they cannot all be read.
    using ReadBytes = std::function<bool(qint64 offset, char *into, qint64 length)>;

    // Told of each member in the text's order. A window may end inside a member; the member is then read again
    // from a longer window, so `read` keeps nothing that `accept` does not confirm.
    class Visitor {
    public:
        virtual ~Visitor() = default;
        // Reads the member's whole value (with `readValue` for any part it has no use for); false when the
        // value is malformed or not what the member must hold, which fails the text once it is read whole.
        virtual bool read(const QString &key, simdjson::ondemand::value &value) = 0;
        // The member last read is complete; its value lies at `span` in the text.
        virtual void accept(JsonSpan span) = 0;
    };

    // A window holds a member of up to about this size at once; a longer member makes it grow, up to the longest
    // member the text may hold: past that, a window that holds no whole member is malformed text (a file of
    // zeros, say), which would otherwise be read into memory whole however large it is.
    static constexpr qint64 defaultWindow = 1024 * 1024;

    JsonMemberReader(qint64 size, ReadBytes read, qint64 window = defaultWindow,
                     qint64 longestMember = std::numeric_limits<qint64>::max());

    // False when the text cannot be read, is not such an object, has a member longer than the longest, or a
    // member's value was refused.
    bool readMembers(Visitor &visitor) const;

    // Reads the whole value, checking its form; false when it is malformed.
    static bool readValue(simdjson::ondemand::value &value);

    // Reads a string value; none when it is no well-formed string. A lone surrogate's escape ("\udce9") is
    // read as that code unit, as Qt's JSON reader and writer take it: our JSON keeps a file name's bytes that
    // are not UTF-8 that way.
    static std::optional<QString> readString(simdjson::ondemand::value &value);

private:
    // The string of a token that simdjson refused for a lone surrogate's escape, read by Qt's reader.
    static std::optional<QString> stringWithLoneSurrogates(std::string_view token);

    // What reading one window came to.
    struct WindowResult {
        // Whether the object ended in the window, with nothing after it but white space up to `at`.
        bool objectClosed = false;
        // Otherwise where in the window the token after the last member accepted from it lies; 0 when none
        // was (the window ended inside the first member, or the text is malformed there).
        qint64 at = 0;
    };

    WindowResult readWindow(simdjson::ondemand::parser &parser, char *buffer, qint64 length, qint64 capacity,
                            qint64 offset, bool reachesEnd, Visitor &visitor) const;
    // Whether the text from `offset` on is white space alone; `scratch` is any buffer to read it through.
    bool isWhiteSpaceFrom(qint64 offset, std::vector<char> &scratch) const;

    qint64 m_size;
    ReadBytes m_read;
    qint64 m_window;
    qint64 m_longestMember;
};
