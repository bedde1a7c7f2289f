// Any bytes as a JSON text whose object's members are read a window at a time; the first byte picks the
// window. Windows only decide how the text is read, never what is read: the verdict and every member (its key
// and the exact text of its value) are those of one window that holds the whole text, and each value's text
// reads on its own as one well-formed value.
#include "JsonMembersOfText.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void fail(const char *what, const QByteArray &text)
{
    std::fprintf(stderr, "%s\ninput (%lld bytes):\n%s\n", what, static_cast<long long>(text.size()),
                 text.toHex(' ').constData());
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    const qint64 window = 2 + data[0];
    const QByteArray text(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    const std::optional<JsonMembers> windowed = jsonMembersOf(text, window);
    const std::optional<JsonMembers> whole = jsonMembersOf(text, std::max<qint64>(text.size(), 2));
    if (windowed.has_value() != whole.has_value())
        fail("a window changed the verdict", text);
    if (!whole)
        return 0;
    if (*windowed != *whole)
        fail("a window changed the members", text);
    for (const auto &[key, value] : *whole) {
        if (!jsonMembersOf("{\"v\":" + value + "}", JsonMemberReader::defaultWindow))
            fail("a member's value does not read on its own", text);
    }
    return 0;
}
