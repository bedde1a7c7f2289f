#pragma once

#include <QStringView>
#include <QtGlobal>

#include <QString>

#include <memory>
#include <vector>

// The short runs of characters that archive search narrows its candidates by: every run of one, two and three
// UTF-16 code units of a lower-cased search text, each packed into one number with its length. A text holds a
// query of at most three units exactly when it holds that run; a longer query it can hold only where it holds
// every three-unit run of the query, so those transcripts are still read to be sure.
using SearchGram = quint64;

// The text's runs, distinct and ascending.
std::vector<SearchGram> searchGrams(QStringView text);

// The same for a text given a piece at a time, so that it is never held whole.
class SearchGramCollector {
public:
    SearchGramCollector();
    ~SearchGramCollector();
    SearchGramCollector(const SearchGramCollector &) = delete;
    SearchGramCollector &operator=(const SearchGramCollector &) = delete;

    // The next piece of the text.
    void add(QStringView piece);
    // The runs of all the pieces together, distinct and ascending.
    std::vector<SearchGram> grams() const;

private:
    class DistinctGrams;
    std::unique_ptr<DistinctGrams> m_grams;
    // The last units given, which the runs that cross into the next piece start with.
    QString m_tail;
};

// The runs a text must hold to hold the (non-empty) query, distinct and ascending.
std::vector<SearchGram> queryGrams(QStringView query);

// Whether holding the query's runs settles that a text holds the query.
inline bool queryGramsAreExact(QStringView query)
{
    return query.size() <= 3;
}
