#include "services/SearchGrams.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace {

SearchGram gramOf(QStringView run)
{
    SearchGram gram = SearchGram(run.size()) << 48;
    for (qsizetype index = 0; index < run.size(); ++index)
        gram |= SearchGram(run[index].unicode()) << (16 * (2 - index));
    return gram;
}

} // namespace

// Distinct numbers by open addressing: a transcript yields some hundred thousand runs of which a few thousand
// differ, and a sorted vector of them all would cost several times as much.
class SearchGramCollector::DistinctGrams {
public:
    void insert(SearchGram gram)
    {
        // No gram is zero: each carries its length.
        if ((m_size + 1) * 2 > qsizetype(m_slots.size()))
            grow();
        const std::size_t mask = m_slots.size() - 1;
        for (std::size_t slot = mix(gram) & mask;; slot = (slot + 1) & mask) {
            if (m_slots[slot] == gram)
                return;
            if (m_slots[slot] == 0) {
                m_slots[slot] = gram;
                ++m_size;
                return;
            }
        }
    }

    std::vector<SearchGram> sorted() const
    {
        std::vector<SearchGram> grams;
        grams.reserve(m_size);
        std::ranges::copy_if(m_slots, std::back_inserter(grams), [](SearchGram gram) { return gram != 0; });
        std::ranges::sort(grams);
        return grams;
    }

private:
    static std::size_t mix(SearchGram gram) { return std::size_t((gram * 0x9E3779B97F4A7C15ull) >> 17); }

    void grow()
    {
        const std::size_t capacity = std::max<std::size_t>(1024, m_slots.size() * 2);
        std::vector<SearchGram> old = std::exchange(m_slots, std::vector<SearchGram>(capacity));
        m_size = 0;
        for (SearchGram gram : old) {
            if (gram != 0)
                insert(gram);
        }
    }

    std::vector<SearchGram> m_slots;
    qsizetype m_size = 0;
};

SearchGramCollector::SearchGramCollector()
    : m_grams(std::make_unique<DistinctGrams>())
{
}

SearchGramCollector::~SearchGramCollector() = default;

void SearchGramCollector::add(QStringView piece)
{
    // The runs that start in the last piece's tail and end in this one; those within the tail are in already,
    // and counting them again changes nothing.
    const QString joined = m_tail + piece.first(std::min<qsizetype>(2, piece.size())).toString();
    for (qsizetype start = 0; start < m_tail.size(); ++start) {
        for (qsizetype length = 1; length <= 3 && start + length <= joined.size(); ++length)
            m_grams->insert(gramOf(QStringView(joined).sliced(start, length)));
    }
    for (qsizetype start = 0; start < piece.size(); ++start) {
        for (qsizetype length = 1; length <= 3 && start + length <= piece.size(); ++length)
            m_grams->insert(gramOf(piece.sliced(start, length)));
    }
    m_tail = piece.size() >= 2 ? piece.last(2).toString() : (m_tail + piece.toString()).right(2);
}

std::vector<SearchGram> SearchGramCollector::grams() const
{
    return m_grams->sorted();
}

std::vector<SearchGram> searchGrams(QStringView text)
{
    SearchGramCollector grams;
    grams.add(text);
    return grams.grams();
}

std::vector<SearchGram> queryGrams(QStringView query)
{
    if (queryGramsAreExact(query))
        return {gramOf(query)};
    std::vector<SearchGram> grams;
    for (qsizetype start = 0; start + 3 <= query.size(); ++start)
        grams.push_back(gramOf(query.sliced(start, 3)));
    std::ranges::sort(grams);
    const auto [first, last] = std::ranges::unique(grams);
    grams.erase(first, last);
    return grams;
}
