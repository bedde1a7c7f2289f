#pragma once

#include <QString>

#include <optional>
#include <vector>

// Every enumeration that is stored as its case name specialises StoredNames with a table of its cases in
// their declared order:
//
//   template <> struct StoredNames<RecordingAssetKind> {
//       static constexpr std::array table{std::pair{RecordingAssetKind::video, "video"}, ...};
//   };
//
// and the three functions below then serve it.
template <typename E>
struct StoredNames;

template <typename E>
QString toStoredName(E value)
{
    for (const auto &[candidate, name] : StoredNames<E>::table) {
        if (candidate == value)
            return QString::fromLatin1(name);
    }
    return {};
}

// The case whose stored name equals the text exactly (letter case matters).
template <typename E>
std::optional<E> fromStoredName(const QString &name)
{
    for (const auto &[candidate, storedName] : StoredNames<E>::table) {
        if (name == QLatin1String(storedName))
            return candidate;
    }
    return std::nullopt;
}

template <typename E>
std::vector<E> allCases()
{
    std::vector<E> cases;
    for (const auto &entry : StoredNames<E>::table)
        cases.push_back(entry.first);
    return cases;
}
