/*
 * Answers a search over the indexed transcripts by text, by person or by both. The query is first
 * brought into one comparable form, then each indexed document has to pass a test on its search
 * text and a test on its linked people before its hits are worked out. A document can give one hit
 * for its own title, folder and body, and one more for each source artifact holding the query.
 * Comparisons run on the folded form, while snippets and labels are cut from the text as it was
 * written.
 */
#include "TranscriptStore.h"

#include "TextLines.h"
#include "TranscriptBlock.h"

#include <QTextBoundaryFinder>

#include <algorithm>

namespace {

constexpr qsizetype snippetLength = 180;

// Lower-cased with the full Unicode mapping, the same in every locale, and canonically composed, so that a
// precomposed letter and the same letter with a combining mark find each other.
QString searchForm(const QString &text)
{
    // Composing comes last because lower-casing can make a new pair that composes: J with a
    // combining caron has no single capital letter, but its lower-case form becomes the one letter
    // ǰ.
    return text.toLower().normalized(QString::NormalizationForm_C);
}

QString normalizedQuery(const QString &text)
{
    // Trimming turns a query of blanks alone into an empty one, which callers treat as no text
    // condition.
    return searchForm(text.trimmed());
}

// The text must already be lower-cased, since only its composition is redone here; a capital left
// in it could not match the folded query.
bool containsQuery(const QString &lowered, const QString &query)
{
    return lowered.normalized(QString::NormalizationForm_C).contains(query);
}

// The first `count` user-perceived characters: a letter keeps its combining marks, an emoji its joiners.
QString firstCharacters(const QString &text, qsizetype count)
{
    // The size counts UTF-16 units, and a character takes at least one, so a text this short
    // cannot hold more than `count` characters.
    if (text.size() <= count)
        return text;
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    qsizetype end = 0;
    for (qsizetype taken = 0; taken < count; ++taken) {
        end = graphemes.toNextBoundary();
        // The text ran out before the count did: 100 emoji of two units each pass the size test
        // above with a count of 180, yet the 101st step finds no boundary.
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
    // Reached only by a value outside the enumeration; without a default case the compiler can
    // warn when a new type is not handled.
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

// An imported file talk.vtt gives "Imported WebVTT · talk.vtt"; a document without provenance gets
// the fixed label.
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
    // The 'f' format rules out an exponent, and dividing as a double keeps the milliseconds:
    // 1700000000250 becomes 1700000000.25.
    QString text = QString::number(static_cast<double>(date.toMSecsSinceEpoch()) / 1000.0, 'f',
                                   QLocale::FloatingPointShortest);
    if (!text.contains(QLatin1Char('.')))
        text += QStringLiteral(".0");
    return text;
}

// Fills what both kinds of hit share; the caller still has to set the id, the snippet and the
// source label.
TranscriptSearchResult hitIn(const TranscriptDocument &transcript)
{
    TranscriptSearchResult hit;
    hit.title = transcript.title;
    hit.recordingFolderPath = transcript.recordingFolderPath;
    hit.updatedAt = transcript.updatedAt;
    hit.transcript = transcript;
    return hit;
}

} // namespace

Result<QList<TranscriptSearchResult>> TranscriptStore::searchTranscripts(const QString &query,
                                                                         const std::optional<QUuid> &personID) const
{
    const QString normalized = normalizedQuery(query);
    if (normalized.isEmpty() && !personID)
        return QList<TranscriptSearchResult>();

    const Result<QList<IndexedTranscript>> indexed = indexedTranscripts();
    if (!indexed)
        return std::unexpected(indexed.error());

    QList<TranscriptSearchResult> hits;
    for (const IndexedTranscript &entry : *indexed) {
        if (!normalized.isEmpty() && !containsQuery(entry.normalizedSearchText, normalized))
            continue;
        // Tested after the text, because this resolves the document's links through the people
        // store.
        if (personID && !transcript(entry.transcript, *personID))
            continue;
        hits.append(searchResults(entry.transcript, normalized, personID));
    }
    // Newest first; being stable, the sort keeps a document's own hit ahead of its artifact hits,
    // which carry the same update time.
    std::ranges::stable_sort(hits, std::greater(), &TranscriptSearchResult::updatedAt);
    return hits;
}

// Expects the query already normalised. With an empty one it returns just the document's own hit,
// whose snippet then comes from the first block with text.
QList<TranscriptSearchResult> TranscriptStore::searchResults(const TranscriptDocument &transcript, const QString &query,
                                                             const std::optional<QUuid> &)
{
    QList<TranscriptSearchResult> hits;
    const QString ownText = transcript.title + QLatin1Char('\n') + transcript.recordingFolderPath + QLatin1Char('\n')
        + transcript.body;
    if (query.isEmpty() || searchForm(ownText).contains(query)) {
        TranscriptSearchResult hit = hitIn(transcript);
        hit.id = transcript.recordingFolderPath + QStringLiteral("-authoritative-") + secondsText(transcript.updatedAt);
        hit.snippet = snippet(transcript, query);
        hit.sourceLabel = transcriptLabel(transcript);
        hits.append(std::move(hit));
    }
    if (query.isEmpty())
        return hits;

    for (const SourceArtifact &artifact : transcript.sourceArtifacts) {
        if (!searchForm(artifact.searchableText()).contains(query))
            continue;
        // Timestamp, author and text are joined by spaces, so a query may run from one into the
        // next: "10:02 anna" finds an entry of Anna's stamped 10:02. The first such entry supplies
        // the snippet.
        const auto entry = std::ranges::find_if(artifact.entries, [&](const SourceArtifactEntry &candidate) {
            QStringList parts;
            if (candidate.timestamp)
                parts.append(*candidate.timestamp);
            if (candidate.author)
                parts.append(*candidate.author);
            parts.append(candidate.text);
            return searchForm(parts.join(QLatin1Char(' '))).contains(query);
        });
        // The artifact's searchable text can match where no single entry does; the hit then shows
        // the relative path and carries no timestamp or author.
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

QString TranscriptStore::snippet(const TranscriptDocument &transcript, const QString &query)
{
    if (!query.isEmpty()) {
        for (const QString &line : splitLines(transcript.body)) {
            if (searchForm(line).contains(query))
                return firstCharacters(line.trimmed(), snippetLength);
        }
        // The match lies outside any single body line, for instance in the title, so the folder
        // path stands in.
        return transcript.recordingFolderPath;
    }
    const QList<TranscriptBlock> blocks = TranscriptBlockParser::parse(transcript.body);
    const auto first = std::ranges::find_if(blocks, [](const TranscriptBlock &block) { return !block.text.isEmpty(); });
    return first == blocks.end() ? transcript.recordingFolderPath : firstCharacters(first->text, snippetLength);
}

// Compares the person each link resolves to, not the linked id itself, so the id passed in must be
// that of the resolved person. Stops at the first match.
bool TranscriptStore::transcript(const TranscriptDocument &transcript, const QUuid &containsResolvedPersonID) const
{
    return std::ranges::any_of(transcript.speakerPersonIDs, [&](const QUuid &linked) {
        const Result<PersonReferenceResolution> resolution = m_personStore->resolution(linked);
        // A catalog that cannot be read links nobody.
        return resolution && resolution->resolvedPerson() && resolution->resolvedPerson()->id == containsResolvedPersonID;
    });
}
