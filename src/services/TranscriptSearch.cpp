#include "services/TranscriptSearch.h"

#include "models/SearchText.h"
#include "models/TextLines.h"
#include "models/TranscriptBlock.h"
#include "platform/FileIdentity.h"
#include "services/ArchiveSearch.h"
#include "services/PersonStore.h"
#include "services/SearchIndexProgress.h"
#include "services/TranscriptArchive.h"
#include "services/TranscriptSearchIndex.h"

#include <QHash>
#include <QTextBoundaryFinder>

#include <algorithm>

namespace {

constexpr qsizetype snippetLength = 180;

QString normalizedQuery(const QString &text)
{
    return searchLowercased(text.trimmed());
}

bool spansLines(const QString &query)
{
    return std::ranges::any_of(query, isNewlineCharacter);
}

// The first line of the text whose search form holds the query, for a query without line breaks: lowering
// never makes or removes one, so no match can reach across lines, and the lines after a match are never
// lowered.
std::optional<QStringView> firstLineHolding(QStringView text, const QString &query)
{
    qsizetype start = 0;
    while (start <= text.size()) {
        qsizetype end = start;
        while (end < text.size() && !isNewlineCharacter(text[end]))
            ++end;
        const QStringView line = text.sliced(start, end - start);
        if (searchLowercased(line).contains(query))
            return line;
        start = end + 1;
    }
    return std::nullopt;
}

// Whether the text, lower-cased, holds the query: "contains" wherever this part searches.
bool holds(QStringView text, const QString &query)
{
    if (spansLines(query))
        return searchLowercased(text).contains(query);
    return firstLineHolding(text, query).has_value();
}

// The supporting file's searchable text holds the query: one of its name, its path, or an entry's time,
// author or text does, unless the query spans lines and so may reach across them.
bool artifactHolds(const SourceArtifact &artifact, const QString &query)
{
    if (spansLines(query))
        return holds(artifact.searchableText(), query);
    if (holds(artifact.originalFileName, query) || holds(artifact.relativePath, query))
        return true;
    return std::ranges::any_of(artifact.entries, [&](const SourceArtifactEntry &entry) {
        return (entry.timestamp && holds(*entry.timestamp, query)) || (entry.author && holds(*entry.author, query))
            || holds(entry.text, query);
    });
}

// The first `count` user-perceived characters: a letter keeps its combining marks, an emoji its joiners.
QString firstCharacters(const QString &text, qsizetype count)
{
    if (text.size() <= count)
        return text;
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    qsizetype end = 0;
    for (qsizetype taken = 0; taken < count; ++taken) {
        end = graphemes.toNextBoundary();
        if (end < 0)
            return text;
    }
    return text.left(end);
}

QString sourceTypeName(TranscriptImportProvenance::SourceType type)
{
    switch (type) {
    case TranscriptImportProvenance::SourceType::vtt:
        return QStringLiteral("WebVTT");
    case TranscriptImportProvenance::SourceType::srt:
        return QStringLiteral("SRT");
    case TranscriptImportProvenance::SourceType::text:
        return QStringLiteral("Plain text");
    }
    return {};
}

QString artifactKindName(SourceArtifactKind kind)
{
    switch (kind) {
    case SourceArtifactKind::captions:
        return QStringLiteral("Captions");
    case SourceArtifactKind::chat:
        return QStringLiteral("Chat");
    case SourceArtifactKind::text:
        return QStringLiteral("Text transcript");
    }
    return {};
}

const QString labelSeparator = QStringLiteral(" \u00b7 ");

QString transcriptLabel(const TranscriptDocument &transcript)
{
    if (transcript.importProvenance)
        return QStringLiteral("Imported ") + sourceTypeName(transcript.importProvenance->sourceType) + labelSeparator
            + transcript.importProvenance->originalFileName;
    return QStringLiteral("Quorvane transcript");
}

// Seconds since 1970 as the shortest decimal that reads back to the same number, always with a fraction:
// "1700000000.0", "1700000000.25".
QString secondsText(const QDateTime &date)
{
    QString text = QString::number(static_cast<double>(date.toMSecsSinceEpoch()) / 1000.0, 'f',
                                   QLocale::FloatingPointShortest);
    if (!text.contains(QLatin1Char('.')))
        text += QStringLiteral(".0");
    return text;
}

TranscriptSearchResult hitIn(const TranscriptDocument &transcript)
{
    TranscriptSearchResult hit;
    hit.title = transcript.title;
    hit.recordingFolderPath = transcript.recordingFolderPath;
    hit.updatedAt = transcript.updatedAt;
    return hit;
}

} // namespace

TranscriptSearch::TranscriptSearch(TranscriptArchive archive)
    : m_archive(std::make_shared<const TranscriptArchive>(std::move(archive)))
{
}

Result<QList<TranscriptSearchResult>> TranscriptSearch::searchTranscripts(const QString &query,
                                                                         const std::optional<QUuid> &personID) const
{
    Result<ArchiveSearch> search = startArchiveSearch(query, personID);
    if (!search)
        return std::unexpected(search.error());
    search->fetchAll();
    return search->hits();
}

Result<ArchiveSearch> TranscriptSearch::startArchiveSearch(const QString &query, const std::optional<QUuid> &personID) const
{
    const QString normalized = normalizedQuery(query);
    if (normalized.isEmpty() && !personID)
        return ArchiveSearch();

    Result<QList<SearchCandidate>> candidates =
        m_archive->searchIndex()->candidates([this] { return m_archive->storedTranscriptURLs(); }, normalized);
    if (!candidates)
        return std::unexpected(candidates.error());
    if (personID) {
        // Whom the candidates' links stand for, from one reading of the people catalog for the search; a
        // catalog that cannot be read links nobody.
        QList<QUuid> linked;
        for (const SearchCandidate &candidate : std::as_const(*candidates))
            linked.append(candidate.linkedPersonIDs);
        const QHash<QUuid, PersonReferenceResolution> linkedPeople =
            m_archive->personStore()->resolutions(linked).value_or(QHash<QUuid, PersonReferenceResolution>());
        candidates->removeIf([&](const SearchCandidate &candidate) {
            return !linksPerson(candidate.linkedPersonIDs, *personID, linkedPeople);
        });
    }
    QStringList paths;
    paths.reserve(candidates->size());
    for (const SearchCandidate &candidate : std::as_const(*candidates))
        paths.append(candidate.path);
    return ArchiveSearch(normalized, std::move(paths), m_archive->searchIndex());
}

QList<TranscriptSearchResult> TranscriptSearch::searchResults(const TranscriptDocument &transcript, const QString &query,
                                                             const std::optional<QUuid> &)
{
    QList<TranscriptSearchResult> hits;
    const bool ownHit = query.isEmpty()
        || (spansLines(query) ? holds(transcript.title + QLatin1Char('\n') + transcript.recordingFolderPath
                                          + QLatin1Char('\n') + transcript.body,
                                      query)
                              : holds(transcript.body, query) || holds(transcript.title, query)
                                  || holds(transcript.recordingFolderPath, query));
    if (ownHit) {
        TranscriptSearchResult hit = hitIn(transcript);
        hit.id = transcript.recordingFolderPath + QStringLiteral("-authoritative-") + secondsText(transcript.updatedAt);
        hit.snippet = snippet(transcript, query);
        hit.sourceLabel = transcriptLabel(transcript);
        hits.append(std::move(hit));
    }
    if (query.isEmpty())
        return hits;

    for (const SourceArtifact &artifact : transcript.sourceArtifacts) {
        if (!artifactHolds(artifact, query))
            continue;
        const auto entry = std::ranges::find_if(artifact.entries, [&](const SourceArtifactEntry &candidate) {
            QStringList parts;
            if (candidate.timestamp)
                parts.append(*candidate.timestamp);
            if (candidate.author)
                parts.append(*candidate.author);
            parts.append(candidate.text);
            return holds(parts.join(QLatin1Char(' ')), query);
        });
        const bool entryMatched = entry != artifact.entries.end();

        TranscriptSearchResult hit = hitIn(transcript);
        hit.id = transcript.recordingFolderPath + QStringLiteral("-artifact-") + artifact.id;
        hit.snippet = entryMatched ? firstCharacters(entry->text, snippetLength) : artifact.relativePath;
        hit.sourceArtifactID = artifact.id;
        hit.sourceLabel = artifactKindName(artifact.kind) + labelSeparator + artifact.originalFileName;
        if (entryMatched) {
            hit.sourceTimestamp = entry->timestamp;
            hit.sourceAuthor = entry->author;
        }
        hits.append(std::move(hit));
    }
    return hits;
}

QString TranscriptSearch::snippet(const TranscriptDocument &transcript, const QString &query)
{
    if (!query.isEmpty()) {
        // A line never holds a line break, so a query that spans lines is in no line.
        const std::optional<QStringView> line =
            spansLines(query) ? std::nullopt : firstLineHolding(transcript.body, query);
        return line ? firstCharacters(line->trimmed().toString(), snippetLength) : transcript.recordingFolderPath;
    }
    const QList<TranscriptBlock> blocks = TranscriptBlockParser::parse(transcript.body);
    const auto first = std::ranges::find_if(blocks, [](const TranscriptBlock &block) { return !block.text.isEmpty(); });
    return first == blocks.end() ? transcript.recordingFolderPath
                                 : firstCharacters(first->text.toString(), snippetLength);
}

bool TranscriptSearch::linksPerson(const QList<QUuid> &linkedPersonIDs, const QUuid &personID,
                                  const QHash<QUuid, PersonReferenceResolution> &linkedPeople)
{
    return std::ranges::any_of(linkedPersonIDs, [&](const QUuid &linked) {
        const auto resolution = linkedPeople.constFind(linked);
        return resolution != linkedPeople.constEnd() && resolution->resolvedPerson()
            && resolution->resolvedPerson()->id == personID;
    });
}

Result<QStringList> TranscriptSearch::unreadableTranscriptURLs() const
{
    const Result<QStringList> files = m_archive->storedTranscriptURLs();
    if (!files)
        return std::unexpected(files.error());
    const Result<QList<IndexedTranscript>> indexed = m_archive->searchIndex()->transcripts([&files] { return files; });
    if (!indexed)
        return std::unexpected(indexed.error());
    QHash<QString, IndexedTranscript> readable;
    for (const IndexedTranscript &entry : *indexed) {
        // Asked of the summary, which the index knows without decoding the document it was made from.
        if (entry.summary())
            readable.insert(entry.sourceURL, entry);
    }
    QStringList unreadable;
    for (const QString &path : *files) {
        // The index keeps the older entry of a file that no longer decodes: only its date tells them apart, to
        // the precision the entry knows it, for a file damaged within the second it was saved in.
        const auto known = readable.constFind(path);
        if (known != readable.constEnd()) {
            const Result<QDateTime> modified = fileModificationDate(path);
            if (modified && TranscriptSearchIndex::describesFileAt(*known, *modified))
                continue;
        }
        if (!readTranscriptDocument(path))
            unreadable.append(path);
    }
    return unreadable;
}

Result<QList<IndexedTranscript>> TranscriptSearch::indexedTranscripts() const
{
    Result<QList<IndexedTranscript>> entries =
        m_archive->searchIndex()->transcripts([this] { return m_archive->storedTranscriptURLs(); });
    if (!entries)
        return entries;

    // One entry per recording folder: the latest document, then the latest file.
    QHash<QString, qsizetype> kept;
    QList<IndexedTranscript> result;
    QList<TranscriptSummary> summaries;
    for (IndexedTranscript &entry : *entries) {
        // Neither the index nor the file itself gave this entry's document: it is as absent as a file that
        // does not decode.
        std::optional<TranscriptSummary> summary = entry.summary();
        if (!summary)
            continue;
        const auto found = kept.constFind(summary->recordingFolderPath);
        if (found == kept.constEnd()) {
            kept.insert(summary->recordingFolderPath, result.size());
            result.append(std::move(entry));
            summaries.append(std::move(*summary));
            continue;
        }
        if (summary->supersedes(entry.sourceModifiedAt, summaries.at(*found), result.at(*found).sourceModifiedAt)) {
            result[*found] = std::move(entry);
            summaries[*found] = std::move(*summary);
        }
    }
    return result;
}

Result<qsizetype> TranscriptSearch::savedTranscriptCount() const
{
    const Result<QList<IndexedTranscript>> indexed = indexedTranscripts();
    if (!indexed)
        return std::unexpected(indexed.error());
    return std::ranges::count_if(*indexed, [](const IndexedTranscript &entry) {
        const std::optional<TranscriptSummary> summary = entry.summary();
        return summary && summary->origin == TranscriptDocument::Origin::user;
    });
}

quint64 TranscriptSearch::storedTranscriptsGeneration() const { return m_archive->searchIndex()->fileSetGeneration(); }

bool TranscriptSearch::isSearchIndexBuilding() const { return m_archive->searchIndex()->isComparing(); }

std::optional<SearchIndexProgress> TranscriptSearch::searchIndexBuildProgress() const
{
    return m_archive->searchIndex()->comparingProgress();
}
