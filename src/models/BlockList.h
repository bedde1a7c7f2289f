#pragma once

#include <QList>

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <utility>

// A list held in blocks of a few hundred items, each block shared by the copies of the list as a QList is. Views
// keep copies of a list of a hundred thousand people while the window inserts or removes one of them: a change to a
// shared list then copies the list of blocks and the one block it alters, where a single QList would copy every item.
template <typename T>
class BlockList {
public:
    class const_iterator {
    public:
        using iterator_concept = std::forward_iterator_tag;
        using iterator_category = std::forward_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using pointer = const T *;
        using reference = const T &;

        const_iterator() = default;
        const_iterator(const QList<QList<T>> *blocks, qsizetype block)
            : m_blocks(blocks)
            , m_block(block)
        {
        }

        const T &operator*() const { return m_blocks->at(m_block).at(m_offset); }
        const T *operator->() const { return &**this; }
        const_iterator &operator++()
        {
            if (++m_offset == m_blocks->at(m_block).size()) {
                ++m_block;
                m_offset = 0;
            }
            return *this;
        }
        const_iterator operator++(int)
        {
            const const_iterator before = *this;
            ++*this;
            return before;
        }
        bool operator==(const const_iterator &) const = default;

    private:
        const QList<QList<T>> *m_blocks = nullptr;
        qsizetype m_block = 0;
        qsizetype m_offset = 0;
    };

    BlockList() = default;
    explicit BlockList(QList<T> items)
    {
        for (qsizetype start = 0; start < items.size(); start += blockSize) {
            const qsizetype end = std::min(start + blockSize, items.size());
            QList<T> block;
            block.reserve(end - start);
            for (qsizetype index = start; index < end; ++index)
                block.append(std::move(items[index]));
            m_blocks.append(std::move(block));
            m_ends.append(end);
        }
    }

    qsizetype size() const { return m_ends.isEmpty() ? 0 : m_ends.last(); }
    bool isEmpty() const { return m_ends.isEmpty(); }
    const T &at(qsizetype index) const
    {
        const auto [block, offset] = locate(index);
        return m_blocks.at(block).at(offset);
    }
    const T &first() const { return m_blocks.first().first(); }

    void insert(qsizetype index, T item)
    {
        if (m_blocks.isEmpty()) {
            m_blocks.append(QList<T>{std::move(item)});
            m_ends.append(1);
            return;
        }
        // At the end, the item joins the last block.
        const auto [block, offset] = index == size() ? std::pair(m_blocks.size() - 1, m_blocks.last().size())
                                                     : locate(index);
        QList<T> &changed = m_blocks[block];
        changed.insert(offset, std::move(item));
        if (changed.size() < 2 * blockSize) {
            countFrom(block, 1);
            return;
        }
        // A full block splits in two, so that copying a block stays as cheap as its size.
        QList<T> second;
        second.reserve(changed.size() - blockSize);
        for (qsizetype moved = blockSize; moved < changed.size(); ++moved)
            second.append(std::move(changed[moved]));
        changed.resize(blockSize);
        m_blocks.insert(block + 1, std::move(second));
        m_ends.insert(block, m_ends.at(block) + 1 - m_blocks.at(block + 1).size());
        countFrom(block + 1, 1);
    }

    void removeAt(qsizetype index)
    {
        const auto [block, offset] = locate(index);
        if (m_blocks.at(block).size() == 1) {
            m_blocks.removeAt(block);
            m_ends.removeAt(block);
            countFrom(block, -1);
            return;
        }
        m_blocks[block].removeAt(offset);
        countFrom(block, -1);
    }

    // The index of the first item for which `before` is false, the items being all those for which it is true
    // followed by all the others, as a search of a sorted list asks.
    template <typename Predicate>
    qsizetype partitionPoint(const Predicate &before) const
    {
        const auto block = std::ranges::partition_point(m_blocks, [&](const QList<T> &items) { return before(items.last()); });
        if (block == m_blocks.end())
            return size();
        const qsizetype blockIndex = block - m_blocks.begin();
        const qsizetype start = blockIndex == 0 ? 0 : m_ends.at(blockIndex - 1);
        return start + (std::ranges::partition_point(*block, before) - block->begin());
    }

    QList<T> toList() const
    {
        QList<T> items;
        items.reserve(size());
        for (const QList<T> &block : m_blocks)
            items.append(block);
        return items;
    }

    const_iterator begin() const { return {&m_blocks, 0}; }
    const_iterator end() const { return {&m_blocks, m_blocks.size()}; }

    // The same items in the same order, however they are parted into blocks.
    friend bool operator==(const BlockList &first, const BlockList &second)
    {
        // An item compared with itself, as two copies of one list share their blocks, needs no reading.
        return first.size() == second.size()
            && std::ranges::equal(first, second, [](const T &one, const T &other) { return &one == &other || one == other; });
    }

private:
    static constexpr qsizetype blockSize = 512;

    // The block that holds the item at the index, and where in it.
    std::pair<qsizetype, qsizetype> locate(qsizetype index) const
    {
        const qsizetype block = std::ranges::upper_bound(m_ends, index) - m_ends.begin();
        return {block, index - (block == 0 ? 0 : m_ends.at(block - 1))};
    }
    // Moves the ends of the blocks from the one given on by the items inserted (or removed, when negative).
    void countFrom(qsizetype block, qsizetype change)
    {
        for (qsizetype later = block; later < m_ends.size(); ++later)
            m_ends[later] += change;
    }

    // Never an empty block.
    QList<QList<T>> m_blocks;
    // The count of the items up to the end of each block.
    QList<qsizetype> m_ends;
};
