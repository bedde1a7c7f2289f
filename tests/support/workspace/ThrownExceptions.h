#pragma once

#include <QString>

#include <array>
#include <functional>
#include <new>
#include <stdexcept>

// Something work may throw, and the failure the user is told of for it.
struct ThrownException {
    const char *name;
    std::function<void()> raise;
    QString message;
};

// Memory running out, a standard exception that says what went wrong, and something that is no exception at all.
inline const std::array<ThrownException, 3> &thrownExceptions()
{
    static const std::array<ThrownException, 3> thrown{{
        {"out of memory", [] { throw std::bad_alloc(); },
         QStringLiteral("The work failed: there was not enough memory for it.")},
        {"a standard exception", [] { throw std::length_error("vector::reserve"); },
         QStringLiteral("The work failed: vector::reserve.")},
        {"anything else", [] { throw 42; }, QStringLiteral("The work failed for a reason it did not tell.")},
    }};
    return thrown;
}
