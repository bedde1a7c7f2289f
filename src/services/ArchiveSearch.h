#pragma once

#include "models/TranscriptDocument.h"
#include "models/TranscriptSearchResult.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <limits>
#include <memory>
#include <optional>
#include <stop_token>

class TranscriptSearchIndex;

// One archive search over the transcripts that may hold its query, in the order their hits are listed (newest
// first). Their hits are worked out a few transcripts at a time, each transcript taken from the index while it
// holds the document for the file as it is now, and read again from its own file otherwise, so that the first screenful of a search that finds thousands is ready long before the rest, and no more
// documents are held than the caller is working on. A copy goes on from where the original stood.
class ArchiveSearch {
public:
    ArchiveSearch() = default;
    // The candidates are transcript files, in the order of their hits; `index` is the one that listed them.
    ArchiveSearch(QString normalizedQuery, QStringList candidates, std::shared_ptr<TranscriptSearchIndex> index);

    // Works out the hits of the next transcripts, in order, until at least `count` more are known, none are
    // left, or a stop is asked for. Once none are left, the hits are in their final order, newest first.
    void fetch(qsizetype count, std::stop_token stop = {});
    void fetchAll(std::stop_token stop = {}) { fetch(std::numeric_limits<qsizetype>::max(), std::move(stop)); }
    bool isComplete() const { return m_next == m_candidates.size(); }
    const QList<TranscriptSearchResult> &hits() const { return m_hits; }

private:
    QString m_query;
    QStringList m_candidates;
    std::shared_ptr<TranscriptSearchIndex> m_index;
    qsizetype m_next = 0;
    QList<TranscriptSearchResult> m_hits;
};
