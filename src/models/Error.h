#pragma once

#include <QString>

#include <concepts>
#include <expected>
#include <type_traits>
#include <typeinfo>

// An error enumeration: an enum with a `describe` overload giving its user-facing text.
template <typename E>
concept DescribedError = std::is_enum_v<E> && requires(E value) {
    { describe(value) } -> std::convertible_to<QString>;
};

// A failure as a value. `message` is the text the user sees; `kind` tells a cancellation (never shown as a
// failure) from the rest, and an error that came from one of the error enumerations remembers its case so
// callers and tests can ask for it with `is`.
struct Error {
    enum class Kind {
        Failure,    // a case of one of the error enumerations, or any other failure
        Cancelled,  // the user or the system stopped the work
        FileSystem, // the file system's own error, passed through
        Decoding,   // stored JSON that does not have the expected form
    };

    Kind kind = Kind::Failure;
    QString message;
    const std::type_info *domain = nullptr;
    int code = 0;

    static Error failure(QString message) { return {Kind::Failure, std::move(message)}; }
    static Error cancelled() { return {Kind::Cancelled, QStringLiteral("The operation was cancelled.")}; }
    static Error fileSystem(QString message) { return {Kind::FileSystem, std::move(message)}; }
    static Error decoding(QString message) { return {Kind::Decoding, std::move(message)}; }

    template <DescribedError E>
    static Error from(E value)
    {
        return {Kind::Failure, describe(value), &typeid(E), static_cast<int>(value)};
    }

    // For the cases whose text carries a value of its own (an exit code, a file name).
    template <typename E>
        requires std::is_enum_v<E>
    static Error from(E value, QString message)
    {
        return {Kind::Failure, std::move(message), &typeid(E), static_cast<int>(value)};
    }

    template <typename E>
        requires std::is_enum_v<E>
    bool is(E value) const
    {
        return domain != nullptr && *domain == typeid(E) && code == static_cast<int>(value);
    }

    bool isCancellation() const { return kind == Kind::Cancelled; }

    // The same case of the same enumeration with the same text (so a case that carries a value compares it).
    bool operator==(const Error &other) const
    {
        const bool sameDomain = domain == other.domain
            || (domain != nullptr && other.domain != nullptr && *domain == *other.domain);
        return kind == other.kind && sameDomain && code == other.code && message == other.message;
    }
};

template <typename T>
using Result = std::expected<T, Error>;

using VoidResult = std::expected<void, Error>;
