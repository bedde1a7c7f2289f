#include "services/TranscriptGramIndex.h"

#include "models/DateForms.h"
#include "platform/FileContents.h"
#include "platform/FileIdentity.h"

#include <QDataStream>
#include <QIODevice>

#include <algorithm>

namespace {

constexpr quint32 fileMagic = 0x51564752; // "QVGR"
// Written last, so that a file cut short anywhere reads as damaged.
constexpr quint32 fileEnd = 0x454e4421;

QByteArray packGrams(const std::vector<SearchGram> &grams)
{
    QByteArray packed;
    packed.reserve(qsizetype(grams.size()) * 3);
    SearchGram previous = 0;
    for (SearchGram gram : grams) {
        SearchGram difference = gram - previous;
        previous = gram;
        do {
            const char group = char(difference & 0x7f);
            difference >>= 7;
            packed += difference ? char(group | 0x80) : group;
        } while (difference);
    }
    return packed;
}

// None when the bytes are not distinct ascending runs as packGrams writes them.
std::optional<std::vector<SearchGram>> unpackGrams(const QByteArray &packed)
{
    std::vector<SearchGram> grams;
    SearchGram previous = 0;
    for (qsizetype index = 0; index < packed.size();) {
        SearchGram difference = 0;
        int shift = 0;
        for (;; shift += 7) {
            if (index >= packed.size() || shift > 63)
                return std::nullopt;
            const auto byte = quint8(packed[index++]);
            difference |= SearchGram(byte & 0x7f) << shift;
            if (!(byte & 0x80))
                break;
        }
        if (difference == 0 || previous + difference < previous)
            return std::nullopt;
        previous += difference;
        grams.push_back(previous);
    }
    return grams;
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

TranscriptGramIndex TranscriptGramIndex::read(const QString &path)
{
    const Result<QByteArray> contents = readFileContents(path);
    const Result<QDateTime> writtenAt = fileModificationDate(path);
    if (!contents || !writtenAt)
        return {};
    QDataStream stream(*contents);
    stream.setVersion(QDataStream::Qt_6_4);
    quint32 magic = 0;
    quint32 storedVersion = 0;
    quint32 count = 0;
    stream >> magic >> storedVersion >> count;
    // Every entry takes some dozens of bytes at least.
    if (magic != fileMagic || storedVersion != version || count > quint32(contents->size() / 16))
        return {};

    TranscriptGramIndex index;
    index.m_entries.reserve(count);
    for (quint32 number = 0; number < count; ++number) {
        Entry entry;
        qint64 modifiedSeconds = 0;
        entry.path = readText(stream);
        stream >> modifiedSeconds;
        if (!readSummary(stream, entry.summary))
            return {};
        stream >> entry.packedGrams;
        const std::optional<std::vector<SearchGram>> grams = unpackGrams(entry.packedGrams);
        if (stream.status() != QDataStream::Ok || !grams || index.m_slotOf.contains(entry.path))
            return {};
        entry.sourceModifiedAt = QDateTime::fromSecsSinceEpoch(modifiedSeconds, Qt::UTC);
        entry.stored = true;
        index.addPostings(index.append(std::move(entry)), *grams);
    }
    quint32 end = 0;
    stream >> end;
    if (stream.status() != QDataStream::Ok || end != fileEnd || !stream.atEnd())
        return {};
    index.m_writtenAt = *writtenAt;
    return index;
}

VoidResult TranscriptGramIndex::write(const QString &path) const
{
    QByteArray contents;
    QDataStream stream(&contents, QIODevice::WriteOnly);
    stream.setVersion(QDataStream::Qt_6_4);
    // In the order of the paths, so that the same archive always gives the same file.
    std::vector<const Entry *> written;
    for (const Entry &entry : m_entries) {
        if (entry.alive && !entry.pending)
            written.push_back(&entry);
    }
    std::ranges::sort(written, {}, &Entry::path);
    stream << fileMagic << version << quint32(written.size());
    for (const Entry *entry : written) {
        writeText(stream, entry->path);
        stream << toWholeSecond(entry->sourceModifiedAt).toSecsSinceEpoch();
        writeSummary(stream, entry->summary);
        stream << entry->packedGrams;
    }
    stream << fileEnd;
    return writeFileAtomically(path, contents);
}

quint32 TranscriptGramIndex::append(Entry entry)
{
    const auto slot = quint32(m_entries.size());
    m_slotOf.insert(entry.path, slot);
    m_entries.push_back(std::move(entry));
    return slot;
}

void TranscriptGramIndex::addPostings(quint32 slot, const std::vector<SearchGram> &grams)
{
    for (SearchGram gram : grams)
        m_postings[gram].push_back(slot);
}

void TranscriptGramIndex::kill(const QString &path)
{
    const auto slot = m_slotOf.constFind(path);
    if (slot == m_slotOf.constEnd())
        return;
    m_entries[*slot].alive = false;
    // Nothing points at it any more, so its text need not be kept.
    m_entries[*slot].packedGrams = QByteArray();
    m_slotOf.erase(slot);
}

void TranscriptGramIndex::set(const QString &path, const QDateTime &sourceModifiedAt, TranscriptSummary summary,
                              const std::vector<SearchGram> &grams)
{
    kill(path);
    const quint32 slot = append(Entry{.path = path,
                                      .sourceModifiedAt = sourceModifiedAt,
                                      .summary = std::move(summary),
                                      .packedGrams = packGrams(grams)});
    addPostings(slot, grams);
}

void TranscriptGramIndex::setPending(const QString &path, const QDateTime &sourceModifiedAt, TranscriptSummary summary)
{
    // A file saved again and again while it is edited keeps one entry, which no run list names.
    if (const auto slot = m_slotOf.constFind(path); slot != m_slotOf.constEnd() && m_entries[*slot].pending) {
        m_entries[*slot].sourceModifiedAt = sourceModifiedAt;
        m_entries[*slot].summary = std::move(summary);
        return;
    }
    kill(path);
    append(Entry{.path = path,
                 .sourceModifiedAt = sourceModifiedAt,
                 .summary = std::move(summary),
                 .packedGrams = {},
                 .pending = true});
}

void TranscriptGramIndex::remove(const QString &path)
{
    kill(path);
}

bool TranscriptGramIndex::keepOnly(const QSet<QString> &paths)
{
    bool dropped = false;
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
    const bool current = entry.stored
        ? toWholeSecond(entry.sourceModifiedAt) == toWholeSecond(modified) && m_writtenAt.isValid()
            && toWholeSecond(modified) < toWholeSecond(m_writtenAt)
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

QSet<QString> TranscriptGramIndex::candidates(QStringView query) const
{
    // The shortest list first: each further one can only narrow it.
    std::vector<const std::vector<quint32> *> lists;
    for (SearchGram gram : queryGrams(query)) {
        const auto found = m_postings.constFind(gram);
        if (found == m_postings.constEnd()) {
            lists.clear();
            break;
        }
        lists.push_back(&*found);
    }
    std::ranges::sort(lists, {}, [](const std::vector<quint32> *list) { return list->size(); });

    std::vector<quint32> matching;
    if (!lists.empty()) {
        matching = *lists.front();
        for (auto list = lists.begin() + 1; list != lists.end() && !matching.empty(); ++list) {
            std::vector<quint32> both;
            std::ranges::set_intersection(matching, **list, std::back_inserter(both));
            matching = std::move(both);
        }
    }
    QSet<QString> paths;
    paths.reserve(qsizetype(matching.size()));
    for (quint32 slot : matching) {
        if (m_entries[slot].alive)
            paths.insert(m_entries[slot].path);
    }
    for (const Entry &entry : m_entries) {
        if (entry.alive && entry.pending)
            paths.insert(entry.path);
    }
    return paths;
}
