#pragma once

#include <QList>

#include <algorithm>
#include <optional>
#include <utility>

// Containers kept for their memory, for the next edits to write into. One that something else still holds (a
// save under way, a view, a copy) must stay as it is, so only one held here alone is ever taken. `Container` is
// one of Qt's implicitly shared containers.
template <typename Container>
class KeptSpares {
public:
    explicit KeptSpares(qsizetype limit)
        : m_limit(limit)
    {
    }

    // Whether one that `fits` is held here alone.
    template <typename Fits>
    bool hasFree(Fits fits) const
    {
        return freeCount(fits) > 0;
    }

    // How many that `fit` are held here alone.
    template <typename Fits>
    qsizetype freeCount(Fits fits) const
    {
        return std::ranges::count_if(m_spares, [&](const Container &spare) { return spare.isDetached() && fits(spare); });
    }

    // Takes one that `fits` and is held here alone; none when there is none.
    template <typename Fits>
    std::optional<Container> take(Fits fits)
    {
        const auto free = std::ranges::find_if(m_spares, [&](Container &spare) { return spare.isDetached() && fits(spare); });
        if (free == m_spares.end())
            return std::nullopt;
        return m_spares.takeAt(free - m_spares.begin());
    }

    // Keeps it, the latest last. At the limit one held elsewhere goes first, as its memory is not free; else the
    // oldest.
    void keep(Container spare)
    {
        if (m_spares.size() == m_limit)
            m_spares.removeAt(heldOrOldest());
        m_spares.append(std::move(spare));
    }

    // Keeps one made for the purpose while there is room, or in place of one held elsewhere or that no longer
    // `fits`; what it did not keep, that or the one it replaced, is given back.
    template <typename Fits>
    std::optional<Container> offer(Container spare, Fits fits)
    {
        if (m_spares.size() < m_limit) {
            m_spares.append(std::move(spare));
            return std::nullopt;
        }
        const auto replaced =
            std::ranges::find_if(m_spares, [&](Container &kept) { return !kept.isDetached() || !fits(kept); });
        if (replaced == m_spares.end())
            return spare;
        return std::exchange(*replaced, std::move(spare));
    }

private:
    qsizetype heldOrOldest() const
    {
        const auto held = std::ranges::find_if_not(m_spares, &Container::isDetached);
        return held == m_spares.end() ? 0 : held - m_spares.begin();
    }

    QList<Container> m_spares;
    qsizetype m_limit;
};
