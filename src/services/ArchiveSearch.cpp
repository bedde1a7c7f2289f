#include "services/ArchiveSearch.h"

#include "services/RecentTranscriptFiles.h"
#include "services/TranscriptSearch.h"
#include "services/TranscriptSearchIndex.h"
#include "services/TranscriptSearchParts.h"

#include <QThread>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>
#include <thread>
#include <vector>

namespace {

QList<TranscriptSearchResult> hitsIn(const TranscriptDocument &transcript, const QString &path, const QString &query)
{
    QList<TranscriptSearchResult> hits = TranscriptSearch::searchResults(transcript, query, std::nullopt);
    for (TranscriptSearchResult &hit : hits)
        hit.transcriptURL = path;
    return hits;
}

// The hits worked out of a document's text without decoding the rest; none when there is no text, or it is not in
// a form that the scan follows.
std::optional<QList<TranscriptSearchResult>> scannedHits(const std::optional<StoredTranscriptText> &text,
                                                         const QString &path, const QString &query)
{
    const std::optional<TranscriptDocument> parts = text ? searchedTranscriptParts(*text, query) : std::nullopt;
    if (!parts)
        return std::nullopt;
    return hitsIn(*parts, path, query);
}

// The hits of a transcript the index holds, out of its stored text; none when the index does not hold it.
std::optional<QList<TranscriptSearchResult>> heldHits(const QString &path, const QString &query,
                                                      TranscriptSearchIndex *index)
{
    return index ? scannedHits(index->heldTranscriptText(path), path, query) : std::nullopt;
}

// The hits of a transcript as its file holds it now: out of the file's text while the index's entry stands for the
// file, else out of the index's document while it is that one, else out of the file's document. One that can no
// longer be read has no hits, as it would have no entry.
QList<TranscriptSearchResult> readHits(const QString &path, const QString &query, TranscriptSearchIndex *index,
                                       RecentTranscriptFiles::Keeping keeping)
{
    if (index) {
        if (std::optional<QList<TranscriptSearchResult>> scanned =
                scannedHits(index->currentTranscriptFileText(path), path, query))
            return std::move(*scanned);
        if (const std::optional<TranscriptDocument> held = index->heldTranscript(path))
            return hitsIn(*held, path, query);
    }
    const Result<TranscriptDocument> transcript = RecentTranscriptFiles::shared().read(path, keeping);
    return transcript ? hitsIn(*transcript, path, query) : QList<TranscriptSearchResult>();
}

} // namespace

ArchiveSearch::ArchiveSearch(QString normalizedQuery, QStringList candidates,
                             std::shared_ptr<TranscriptSearchIndex> index)
    : m_query(std::move(normalizedQuery))
    , m_candidates(std::move(candidates))
    , m_index(std::move(index))
{
}

void ArchiveSearch::fetch(qsizetype count, std::stop_token stop)
{
    const qsizetype wanted = m_hits.size() + std::min(count, std::numeric_limits<qsizetype>::max() - m_hits.size());
    // The transcripts the index holds are gone through at once, on this thread: a few bytes of each are looked at,
    // and sharing so little work among threads costs more than it saves. Opening and reading the others' files is
    // nearly all the work, so several are read at once, and their hits taken in order. A first screenful needs a few
    // transcripts; the whole of a common word, thousands. As many workers as the cores the process may run on, not
    // as the machine has.
    const qsizetype workers = std::max(1, QThread::idealThreadCount());
    // A batch ends when its slowest file is done, and a worker the system leaves without a core for a while holds
    // up the rest: the batches of a long search are many rounds of the workers long, so that this costs it little.
    const qsizetype largestBatch = 32 * workers;
    qsizetype batch = workers;
    // Only read by the workers: a list shared with a copy of the search is never detached from it here.
    const QStringList &candidates = m_candidates;
    while (m_next < m_candidates.size() && m_hits.size() < wanted && !stop.stop_requested()) {
        const qsizetype first = m_next;
        const qsizetype size = std::min(batch, m_candidates.size() - first);
        std::vector<QList<TranscriptSearchResult>> found(size);
        std::vector<qsizetype> toRead;
        for (qsizetype index = 0; index < size && !stop.stop_requested(); ++index) {
            std::optional<QList<TranscriptSearchResult>> held =
                heldHits(candidates[first + index], m_query, m_index.get());
            if (held)
                found[index] = std::move(*held);
            else
                toRead.push_back(index);
        }
        const qsizetype readCount = qsizetype(toRead.size());
        // What a worker threw, handed on by the thread that started them: thrown on a thread of its own, it would
        // end the process.
        std::vector<std::exception_ptr> thrown(std::min(workers, readCount));
        // A stop is heard between files: the next keystroke's own search must not share the cores with the
        // rest of a batch whose hits nobody will see. Each worker takes the next file not yet taken, so that one
        // the system leaves waiting for a core holds up only the file in its hands, not a share of the batch.
        std::atomic<qsizetype> taken = 0;
        const auto work = [&](qsizetype worker) {
            try {
                for (qsizetype next = taken++; next < readCount && !stop.stop_requested(); next = taken++) {
                    const qsizetype index = toRead[std::size_t(next)];
                    // The newest are what the next key's first screenful reads again.
                    const auto keeping = first + index < RecentTranscriptFiles::capacity
                        ? RecentTranscriptFiles::Keeping::keep
                        : RecentTranscriptFiles::Keeping::pass;
                    found[index] = readHits(candidates[first + index], m_query, m_index.get(), keeping);
                }
            } catch (...) {
                thrown[worker] = std::current_exception();
            }
        };
        if (readCount > 0) {
            std::vector<std::jthread> threads;
            for (qsizetype worker = 1; worker < std::min(workers, readCount); ++worker)
                threads.emplace_back(work, worker);
            work(0);
        }
        for (const std::exception_ptr &failure : thrown) {
            if (failure)
                std::rethrow_exception(failure);
        }
        if (stop.stop_requested())
            return;
        for (QList<TranscriptSearchResult> &hits : found)
            m_hits.append(std::move(hits));
        m_next = first + size;
        // The next batch is as many transcripts as the hits still wanted take at the rate found so far, in whole
        // rounds of the workers: each transcript read beyond the screenful delays it.
        const qsizetype remaining = wanted - m_hits.size();
        if (m_hits.isEmpty()) {
            batch = std::min(2 * batch, largestBatch);
        } else {
            const double needed = std::ceil(double(remaining) * double(m_next) / double(m_hits.size()));
            const qsizetype rounds = qsizetype(std::min(needed, double(largestBatch)) + double(workers) - 1) / workers;
            batch = std::clamp(rounds * workers, workers, largestBatch);
        }
    }
    // The candidates came in the index's order; a file changed since the index read it may have another update
    // time, and the whole list is ordered by what the files say.
    if (isComplete())
        std::ranges::stable_sort(m_hits, std::greater(), &TranscriptSearchResult::updatedAt);
}
