/*
 * Narrows a search query to the files that may hold it, by keeping a summary of each file and, for
 * each search gram, a packed list of the slots that hold it. A path that is set takes a new slot
 * at the end; replacing or removing it only marks the old slot dead, and the lists go on naming
 * that slot until `write` numbers the living ones anew. A pending file is in no list, so it counts
 * as a match until it is set with its grams. `candidates` joins the slots matching a query with
 * the cached search order, which leaves out the dead. Entries changed since the last whole write
 * can be stored apart and laid over the whole index again with `absorb`.
 */
#include "services/TranscriptGramIndex.h"

#include "models/DateForms.h"
#include "platform/FileContents.h"
#include "platform/FileIdentity.h"

#include <QDataStream>
#include <QIODevice>

#include <algorithm>
#include <iterator>
#include <utility>

namespace {

constexpr quint32 fileMagic = 0x51564752; // "QVGR"
// Written last, so that a file cut short anywhere reads as damaged.
constexpr quint32 fileEnd = 0x454e4421;

// Seven bits to a byte, the lowest first, with the high bit set on each byte but the last. 300
// becomes AC 02: its low seven bits are 2C, marked as continued, and 2 remains. Zero still takes
// one byte, as the loop runs before it tests.
void appendNumber(QByteArray &packed, quint64 number)
{
    do {
        const char group = char(number & 0x7f);
        number >>= 7;
        packed += number ? char(group | 0x80) : group;
    } while (number);
}

// The number at `index`, which moves past it; none when the bytes end inside it or it is too large.
std::optional<quint64> takeNumber(const QByteArray &packed, qsizetype &index)
{
    quint64 number = 0;
    for (int shift = 0; shift <= 63; shift += 7) {
        if (index >= packed.size())
            return std::nullopt;
        const auto byte = quint8(packed[index++]);
        number |= quint64(byte & 0x7f) << shift;
        if (!(byte & 0x80))
            return number;
    }
    return std::nullopt;
}

// Texts in UTF-8, the form of every other stored file.
void writeText(QDataStream &stream, const QString &text)
{
    stream << text.toUtf8();
}

QString readText(QDataStream &stream)
{
    QByteArray text;
    stream >> text;
    return QString::fromUtf8(text);
}

void writeSummary(QDataStream &stream, const TranscriptSummary &summary)
{
    writeText(stream, summary.title);
    writeText(stream, summary.recordingFolderPath);
    stream << summary.updatedAt.toMSecsSinceEpoch() << quint8(summary.origin) << summary.linkedPersonIDs;
}

// False for an origin number above `sample`, which would otherwise be cast to a value the enum
// does not have. A stream that ran out is not reported here: the caller has to look at its status
// as well.
bool readSummary(QDataStream &stream, TranscriptSummary &summary)
{
    qint64 updatedAt = 0;
    quint8 origin = 0;
    summary.title = readText(stream);
    summary.recordingFolderPath = readText(stream);
    stream >> updatedAt >> origin >> summary.linkedPersonIDs;
    summary.updatedAt = QDateTime::fromMSecsSinceEpoch(updatedAt, Qt::UTC);
    summary.origin = TranscriptDocument::Origin(origin);
    return origin <= quint8(TranscriptDocument::Origin::sample);
}

} // namespace

// An index that cannot be read, has another version or fails a check comes back empty, as a
// missing file does, so the caller sees no difference and nothing of a damaged file is kept.
TranscriptGramIndex TranscriptGramIndex::read(const QString &path)
{
    const Result<QByteArray> contents = readFileContents(path, largestFileSize);
    const Result<QDateTime> writtenAt = fileModificationDate(path);
    if (!contents || !writtenAt)
        return {};
    QDataStream stream(*contents);
    // Fixed to the same version as in `write`, as Qt's encoding of its types can differ between
    // stream versions.
    stream.setVersion(QDataStream::Qt_6_4);
    quint32 magic = 0;
    quint32 storedVersion = 0;
    quint32 count = 0;
    stream >> magic >> storedVersion >> count;
    // Every entry takes some dozens of bytes at least.
    if (magic != fileMagic || storedVersion != version || count > quint32(contents->size() / 16))
        return {};

    TranscriptGramIndex index;
    // The count comes from the file, so it is held against the file's size before this: a damaged
    // number would otherwise reserve memory for billions of entries.
    index.m_entries.reserve(count);
    for (quint32 number = 0; number < count; ++number) {
        Entry entry;
        qint64 modifiedSeconds = 0;
        entry.path = readText(stream);
        stream >> modifiedSeconds;
        if (!readSummary(stream, entry.summary))
            return {};
        // A path met twice would leave two living entries with only the later one in `m_slotOf`,
        // and `kill` could then no longer reach the first.
        if (stream.status() != QDataStream::Ok || index.m_slotOf.contains(entry.path))
            return {};
        entry.sourceModifiedAt = QDateTime::fromSecsSinceEpoch(modifiedSeconds, Qt::UTC);
        // Each entry carries the time the index file was written, from which `currentSummary`
        // tells whether its whole-second date can be relied on.
        entry.storedAt = *writtenAt;
        entry.inWhole = true;
        index.append(std::move(entry));
    }
    quint32 gramCount = 0;
    stream >> gramCount;
    // Every run takes a few bytes at least.
    if (gramCount > quint32(contents->size() / 3))
        return {};
    index.m_postings.reserve(gramCount);
    SearchGram previous = 0;
    for (quint32 number = 0; number < gramCount; ++number) {
        SearchGram gram = 0;
        quint32 members = 0;
        QByteArray packed;
        stream >> gram >> members >> packed;
        // `write` stores the grams in ascending order, so one that does not rise is damage or a
        // repeat. As `previous` starts at zero, a gram of zero is refused too.
        if (stream.status() != QDataStream::Ok || gram <= previous)
            return {};
        std::optional<Postings> postings = Postings::unpacked(std::move(packed), members, count);
        if (!postings)
            return {};
        index.m_postings.insert(gram, std::move(*postings));
        previous = gram;
    }
    quint32 end = 0;
    stream >> end;
    // Bytes left over after the end mark count as damage just as missing ones do.
    if (stream.status() != QDataStream::Ok || end != fileEnd || !stream.atEnd())
        return {};
    return index;
}

// With `Scope::whole` every living entry that is not pending is written, otherwise only those not
// yet in the whole file. Pending entries stay out because no list names them: read back as
// ordinary entries they would match no query.
VoidResult TranscriptGramIndex::write(const QString &path, Scope scope) const
{
    QByteArray contents;
    QDataStream stream(&contents, QIODevice::WriteOnly);
    stream.setVersion(QDataStream::Qt_6_4);
    // In the order of the paths, so that the same archive always gives the same file.
    std::vector<const Entry *> written;
    for (const Entry &entry : m_entries) {
        if (entry.alive && !entry.pending && (scope == Scope::whole || !entry.inWhole))
            written.push_back(&entry);
    }
    std::ranges::sort(written, {}, &Entry::path);
    stream << fileMagic << version << quint32(written.size());
    // The slots are numbered anew in the written order, so that files gone leave no gaps.
    std::vector<qint64> writtenSlot(m_entries.size(), -1);
    for (qsizetype number = 0; number < qsizetype(written.size()); ++number) {
        const Entry *entry = written[number];
        writeText(stream, entry->path);
        stream << toWholeSecond(entry->sourceModifiedAt).toSecsSinceEpoch();
        writeSummary(stream, entry->summary);
        // The entry's place in `m_entries` is its old slot. Slots not written keep -1, by which
        // the lists below drop them.
        writtenSlot[entry - m_entries.data()] = number;
    }
    std::vector<std::pair<SearchGram, Postings>> runs;
    runs.reserve(m_postings.size());
    for (auto run = m_postings.cbegin(); run != m_postings.cend(); ++run) {
        std::vector<quint32> members;
        for (quint32 slot : run->members()) {
            if (writtenSlot[slot] >= 0)
                members.push_back(quint32(writtenSlot[slot]));
        }
        if (members.empty())
            continue;
        // Path order need not follow slot order, so the new numbers can come out unsorted, while
        // `Postings::append` needs them ascending. With "b" in slot 0 and "a" in slot 2, the list
        // 0, 2 turns into 1, 0 and is sorted to 0, 1.
        std::ranges::sort(members);
        Postings renumbered;
        for (quint32 slot : members)
            renumbered.append(slot);
        runs.emplace_back(run.key(), std::move(renumbered));
    }
    std::ranges::sort(runs, {}, &std::pair<SearchGram, Postings>::first);
    stream << quint32(runs.size());
    for (const auto &[gram, postings] : runs)
        stream << gram << postings.size() << postings.packed();
    stream << fileEnd;
    return writeFileAtomically(path, contents);
}

// Lays the entries of `changes` over this index: a path known to both is killed here and takes the
// newer entry in a new slot. The entries are marked as outside the whole file, even though `read`
// had marked them as inside, so that the next write of changes alone includes them again.
void TranscriptGramIndex::absorb(const TranscriptGramIndex &changes)
{
    std::vector<quint32> absorbedSlot(changes.m_entries.size(), 0);
    for (quint32 slot = 0; slot < quint32(changes.m_entries.size()); ++slot) {
        Entry entry = changes.m_entries[slot];
        if (!entry.alive)
            continue;
        kill(entry.path);
        entry.inWhole = false;
        absorbedSlot[slot] = append(std::move(entry));
    }
    // Each new slot is above every slot there was, and they ascend as the changes' own did, so each list stays
    // ascending.
    for (auto run = changes.m_postings.cbegin(); run != changes.m_postings.cend(); ++run) {
        Postings &postings = m_postings[run.key()];
        for (quint32 slot : run->members()) {
            if (changes.m_entries[slot].alive)
                postings.append(absorbedSlot[slot]);
        }
    }
}

// To be called once a whole write has succeeded and before the index changes again: it marks just
// the entries such a write takes, and later writes of changes leave these out.
void TranscriptGramIndex::markWrittenWhole()
{
    for (Entry &entry : m_entries)
        entry.inWhole = entry.alive && !entry.pending;
}

// Pending entries count here too, although `write` leaves them out.
qsizetype TranscriptGramIndex::outsideWholeCount() const
{
    return std::ranges::count_if(m_entries, [](const Entry &entry) { return entry.alive && !entry.inWhole; });
}

qsizetype TranscriptGramIndex::liveCount() const
{
    return m_slotOf.size();
}

// The path must have been killed first if it was known. Its old entry would otherwise stay alive
// in `m_entries` while `m_slotOf` names only the new one.
quint32 TranscriptGramIndex::append(Entry entry)
{
    m_searchOrder.reset();
    const auto slot = quint32(m_entries.size());
    m_slotOf.insert(entry.path, slot);
    m_entries.push_back(std::move(entry));
    return slot;
}

// Stores the distance from the last slot, which keeps most numbers short: slots 3, 10 and 310 are
// packed as 3, 7 and 300, four bytes in all. The first slot is stored as it is.
void TranscriptGramIndex::Postings::append(quint32 slot)
{
    // Slots only ever grow: a file set anew takes a new slot.
    appendNumber(m_packed, m_count == 0 ? slot : slot - m_last);
    m_last = slot;
    ++m_count;
}

// Takes each number without a test for its absence, relying on `append` and `unpacked` to keep
// `m_count` equal to the numbers packed.
std::vector<quint32> TranscriptGramIndex::Postings::members() const
{
    std::vector<quint32> members;
    members.reserve(m_count);
    qsizetype index = 0;
    quint32 slot = 0;
    for (quint32 number = 0; number < m_count; ++number) {
        slot = quint32(number == 0 ? *takeNumber(m_packed, index) : slot + *takeNumber(m_packed, index));
        members.push_back(slot);
    }
    return members;
}

// Walks the whole list once so that later reads need no checks: it must hold exactly `count`
// numbers, with no bytes left over and no slot at or above `slotCount`, which would index past the
// entries. A step of zero after the first would name a slot twice and is refused.
std::optional<TranscriptGramIndex::Postings> TranscriptGramIndex::Postings::unpacked(QByteArray packed, quint32 count,
                                                                                   quint32 slotCount)
{
    if (count == 0)
        return std::nullopt;
    qsizetype index = 0;
    quint64 slot = 0;
    for (quint32 number = 0; number < count; ++number) {
        const std::optional<quint64> step = takeNumber(packed, index);
        if (!step || (number > 0 && *step == 0))
            return std::nullopt;
        slot = number == 0 ? *step : slot + *step;
        if (slot >= slotCount)
            return std::nullopt;
    }
    if (index != packed.size())
        return std::nullopt;
    Postings postings;
    postings.m_packed = std::move(packed);
    postings.m_count = count;
    postings.m_last = quint32(slot);
    return postings;
}

// Each gram may occur only once in `grams`. A repeat would append the slot twice, and the zero
// step this packs makes `unpacked` refuse the list, and with it the whole file, when it is read
// back.
void TranscriptGramIndex::addPostings(quint32 slot, const std::vector<SearchGram> &grams)
{
    for (SearchGram gram : grams)
        m_postings[gram].append(slot);
}

// Leaves the entry and the lists naming its slot in place, since taking a slot out would mean
// repacking every list that holds it. The slot is not used again, so those lists cannot come to
// point at another file.
void TranscriptGramIndex::kill(const QString &path)
{
    const auto slot = m_slotOf.constFind(path);
    if (slot == m_slotOf.constEnd())
        return;
    m_entries[*slot].alive = false;
    m_slotOf.erase(slot);
    m_searchOrder.reset();
}

void TranscriptGramIndex::set(const QString &path, const QDateTime &sourceModifiedAt, TranscriptSummary summary,
                              const std::vector<SearchGram> &grams)
{
    // Before the append, as `kill` finds the entry by its path and would otherwise strike the new
    // one.
    kill(path);
    const quint32 slot =
        append(Entry{.path = path, .sourceModifiedAt = sourceModifiedAt, .summary = std::move(summary)});
    addPostings(slot, grams);
}

void TranscriptGramIndex::setPending(const QString &path, const QDateTime &sourceModifiedAt, TranscriptSummary summary)
{
    // A file saved again and again while it is edited keeps one entry, which no run list names.
    if (const auto slot = m_slotOf.constFind(path); slot != m_slotOf.constEnd() && m_entries[*slot].pending) {
        m_entries[*slot].sourceModifiedAt = sourceModifiedAt;
        m_entries[*slot].summary = std::move(summary);
        // The new summary can change both the entry's date and which entry stands for its
        // recording folder.
        m_searchOrder.reset();
        return;
    }
    kill(path);
    append(Entry{.path = path, .sourceModifiedAt = sourceModifiedAt, .summary = std::move(summary), .pending = true});
}

void TranscriptGramIndex::remove(const QString &path)
{
    kill(path);
}

bool TranscriptGramIndex::keepOnly(const QSet<QString> &paths)
{
    bool dropped = false;
    // A copy of the keys, because `kill` erases from `m_slotOf` during the loop.
    const QStringList known = m_slotOf.keys();
    for (const QString &path : known) {
        if (!paths.contains(path)) {
            kill(path);
            dropped = true;
        }
    }
    return dropped;
}

std::optional<TranscriptSummary> TranscriptGramIndex::currentSummary(const QString &path, const QDateTime &modified) const
{
    const auto slot = m_slotOf.constFind(path);
    if (slot == m_slotOf.constEnd())
        return std::nullopt;
    const Entry &entry = m_entries[*slot];
    // An entry read from a file has its date in whole seconds only, so a file changed twice within
    // one second would look unchanged. It is therefore trusted only when that second was over
    // before the index was written: a file of 10:00:05 counts as current in an index written at
    // 10:00:06, not in one written at 10:00:05. An entry set in this run has its full date and is
    // compared exactly.
    const bool current = entry.storedAt.isValid()
        ? toWholeSecond(entry.sourceModifiedAt) == toWholeSecond(modified)
            && toWholeSecond(modified) < toWholeSecond(entry.storedAt)
        : entry.sourceModifiedAt == modified;
    if (!current)
        return std::nullopt;
    return entry.summary;
}

QStringList TranscriptGramIndex::pendingPaths() const
{
    QStringList paths;
    for (const Entry &entry : m_entries) {
        if (entry.alive && entry.pending)
            paths.append(entry.path);
    }
    return paths;
}

// The lists tell which grams a file holds but not where, so a marked slot is a candidate and no
// proof of a match. Dead slots can be marked as well; `candidates` passes over them because the
// search order does not name them.
std::vector<bool> TranscriptGramIndex::slotsHolding(QStringView query) const
{
    std::vector<bool> holding(m_entries.size(), false);
    // The shortest list first: each further one can only narrow it.
    std::vector<const Postings *> lists;
    for (SearchGram gram : queryGrams(query)) {
        const auto found = m_postings.constFind(gram);
        if (found == m_postings.constEnd()) {
            // A gram that no file holds rules out every listed file, so the lists gathered so far
            // must not be matched on their own. Pending files are still marked below.
            lists.clear();
            break;
        }
        lists.push_back(&*found);
    }
    std::ranges::sort(lists, {}, &Postings::size);
    if (!lists.empty()) {
        std::vector<quint32> matching = lists.front()->members();
        for (auto list = lists.begin() + 1; list != lists.end() && !matching.empty(); ++list) {
            std::vector<quint32> both;
            std::ranges::set_intersection(matching, (*list)->members(), std::back_inserter(both));
            matching = std::move(both);
        }
        for (quint32 slot : matching)
            holding[slot] = true;
    }
    for (std::size_t slot = 0; slot < m_entries.size(); ++slot) {
        if (m_entries[slot].pending)
            holding[slot] = true;
    }
    return holding;
}

// Built on first use after a change and kept until `append`, `kill` or `setPending` discards it,
// so the reference is good only until the index next changes. Of the living entries with the same
// recording folder path only the one that supersedes the others stays, and the rest are ordered
// newest update first, then by path.
const std::vector<quint32> &TranscriptGramIndex::searchOrder()
{
    if (m_searchOrder)
        return *m_searchOrder;
    QHash<QString, quint32> standing;
    for (quint32 slot = 0; slot < quint32(m_entries.size()); ++slot) {
        const Entry &entry = m_entries[slot];
        if (!entry.alive)
            continue;
        const auto found = standing.find(entry.summary.recordingFolderPath);
        if (found == standing.end())
            standing.insert(entry.summary.recordingFolderPath, slot);
        else if (const Entry &other = m_entries[*found];
                 entry.summary.supersedes(entry.sourceModifiedAt, other.summary, other.sourceModifiedAt))
            *found = slot;
    }
    // Compared as numbers: dates as such would cost every rebuild of a large archive several milliseconds more.
    std::vector<std::pair<qint64, quint32>> dated;
    dated.reserve(standing.size());
    for (quint32 slot : std::as_const(standing))
        dated.emplace_back(m_entries[slot].summary.updatedAt.toMSecsSinceEpoch(), slot);
    // No two files share a path, so the order is whole without a stable sort.
    std::ranges::sort(dated, [this](const auto &left, const auto &right) {
        if (left.first != right.first)
            return left.first > right.first;
        return m_entries[left.second].path < m_entries[right.second].path;
    });
    std::vector<quint32> order;
    order.reserve(dated.size());
    for (const auto &[updatedAt, slot] : dated)
        order.push_back(slot);
    m_searchOrder = std::move(order);
    return *m_searchOrder;
}

// An empty query takes every file in the search order. A superseded transcript is not offered even
// when it alone holds the query, as it has no place in that order.
QList<SearchCandidate> TranscriptGramIndex::candidates(QStringView query)
{
    const std::vector<bool> holding = query.isEmpty() ? std::vector<bool>(m_entries.size(), true) : slotsHolding(query);
    QList<SearchCandidate> found;
    for (quint32 slot : searchOrder()) {
        if (holding[slot])
            found.append({m_entries[slot].path, m_entries[slot].summary.linkedPersonIDs});
    }
    return found;
}
