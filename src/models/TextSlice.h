#pragma once

#include <QString>
#include <QStringView>

// A text held either on its own or as a stretch of a longer text whose memory it shares. A turn read from a
// transcript's body is such a stretch: a meeting of many hours then stands in memory once, in its body, instead
// of once more in its turns. The stretch keeps the whole longer text alive for as long as it is held, so it
// can never outlive what it points into.
class TextSlice {
public:
    TextSlice() = default;
    // A text of its own. Implicit, so that a turn takes a new text by plain assignment.
    TextSlice(QString text)
        : m_whole(std::move(text))
        , m_size(m_whole.size())
    {
    }

    // The stretch of `whole` from `start`, `size` characters long, sharing its memory.
    static TextSlice of(QString whole, qsizetype start, qsizetype size)
    {
        Q_ASSERT(start >= 0 && size >= 0 && start + size <= whole.size());
        TextSlice slice;
        slice.m_whole = std::move(whole);
        slice.m_start = start;
        slice.m_size = size;
        return slice;
    }

    QStringView view() const { return QStringView(m_whole).sliced(m_start, m_size); }
    // The text as a string of its own: shared when the slice is its whole text, else a copy of the stretch.
    QString toString() const
    {
        return m_start == 0 && m_size == m_whole.size() ? m_whole : view().toString();
    }

    // True when both are the same characters in memory, so equal without reading them.
    bool sharesMemoryWith(const TextSlice &other) const
    {
        return view().data() == other.view().data() && m_size == other.m_size;
    }

    qsizetype size() const { return m_size; }
    bool isEmpty() const { return m_size == 0; }

    friend bool operator==(const TextSlice &left, const TextSlice &right) { return left.view() == right.view(); }

private:
    QString m_whole;
    qsizetype m_start = 0;
    qsizetype m_size = 0;
};
