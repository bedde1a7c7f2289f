#include "services/ExistingTranscriptImporter.h"

#include "models/ExistingTranscriptImportError.h"
#include "models/NaturalSort.h"
#include "models/ReviewMediaSource.h"
#include "models/TextLines.h"
#include "models/TranscriptBlock.h"
#include "platform/FileContents.h"
#include "platform/FileIdentity.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <utility>

namespace {

using SourceType = TranscriptImportProvenance::SourceType;

std::unexpected<Error> failure(ExistingTranscriptImportError error)
{
    return std::unexpected(Error::from(error));
}

QString noUsableText()
{
    return QStringLiteral("The transcript contains no usable text.");
}

QString lowerCasedExtension(const QString &fileName)
{
    return QFileInfo(fileName).suffix().toLower();
}

// A speaker name on one line, or none when it is blank: a line break in it would end the heading early.
std::optional<QString> speakerName(const std::optional<QString> &author)
{
    if (!author)
        return std::nullopt;
    QString name = *author;
    std::ranges::replace_if(name, isNewlineCharacter, QLatin1Char(' '));
    return trimmedNonempty(name);
}

// Each entry becomes exactly one turn with its own time and speaker. Its text goes through the body
// format's own protection of lines that would read as headings, so a cue that says "## Action items" or
// "[12:00]" stays text of its turn and cannot change the transcript's structure.
TranscriptBlock turnOf(const SourceArtifactEntry &entry)
{
    using HeadingStyle = TranscriptBlock::HeadingStyle;
    std::optional<QString> speaker = speakerName(entry.author);
    const HeadingStyle style = entry.timestamp ? HeadingStyle::timestamp(*entry.timestamp)
        : speaker                              ? HeadingStyle::section()
                                               : HeadingStyle::none();
    return TranscriptBlock{.id = 0, .headingStyle = style, .speaker = std::move(speaker), .text = entry.text};
}

// A text file's content as its entries were read from it. Only a file that parsed reaches here, so its bytes
// are UTF-8; a leading byte-order mark only told the encoding.
QString textOfParsedFile(const QByteArray &data)
{
    QString text = SourceArtifactParser::utf8Text(data).value_or(QString());
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

// Which entries of a text file in the body format were untimed splits: an entry cannot tell one from a
// section, and promoted as a section "## [Untimed split] Bob" would come back as a section named "Bob".
QList<bool> untimedSplits(const QList<SourceArtifactEntry> &entries, SourceType sourceType, const QByteArray &data)
{
    QList<bool> splits(entries.size(), false);
    // A split is untimed: a file whose entries all have times has none, and one without the mark neither; neither
    // is read a second time.
    const bool everyEntryTimed =
        std::ranges::all_of(entries, [](const SourceArtifactEntry &entry) { return entry.timestamp.has_value(); });
    if (sourceType != SourceType::text || everyEntryTimed || !data.contains("## [Untimed split]"))
        return splits;
    const std::optional<QList<TranscriptBlock::HeadingStyle::Kind>> headings = SourceArtifactParser::bodyFormatHeadings(data);
    if (!headings || headings->size() != entries.size())
        return splits;
    for (qsizetype index = 0; index < headings->size(); ++index)
        splits[index] = headings->at(index) == TranscriptBlock::HeadingStyle::Kind::derivedSplit;
    return splits;
}

} // namespace

bool ExistingTranscriptImporter::isSupportedCandidate(const SourceArtifact &candidate)
{
    const QString extension = lowerCasedExtension(candidate.originalFileName);
    if (extension == QLatin1String("vtt") || extension == QLatin1String("srt"))
        return candidate.kind == SourceArtifactKind::captions;
    return extension == QLatin1String("txt") && candidate.kind == SourceArtifactKind::text;
}

QList<SourceArtifact> ExistingTranscriptImporter::discoverCandidates(const MeetingRecording &recording) const
{
    QList<SourceArtifact> candidates = parser.snapshotArtifacts(recording, QDateTime::currentDateTimeUtc());
    candidates.removeIf([](const SourceArtifact &artifact) { return !isSupportedCandidate(artifact); });
    naturalSort(candidates, &SourceArtifact::relativePath);
    return candidates;
}

Result<TranscriptDocument> ExistingTranscriptImporter::makeTranscript(const SourceArtifact &candidate,
                                                                      const MeetingRecording &recording,
                                                                      const QDateTime &now) const
{
    if (!isSupportedCandidate(candidate))
        return failure(ExistingTranscriptImportError::unsupportedFormat);

    // The candidate must still name a file of this recording, at the very path it was listed with.
    const QList<RecordingAsset> supportingFiles = recording.existingTranscriptAssets();
    const auto asset = std::ranges::find_if(supportingFiles, [&](const RecordingAsset &file) {
        return SourceArtifactParser::artifactID(file, recording.folderPath) == candidate.id;
    });
    if (asset == supportingFiles.end())
        return failure(ExistingTranscriptImportError::sourceMissing);
    if (QDir::cleanPath(asset->path) != QDir::cleanPath(candidate.originalPath))
        return failure(ExistingTranscriptImportError::sourceDoesNotBelongToRecording);
    if (!pathExists(asset->path))
        return failure(ExistingTranscriptImportError::sourceMissing);

    // One read serves the snapshot, its digest and the body, so a file that changes while it is being
    // promoted cannot give a body other than the bytes that were checked. An unreadable file is snapshotted
    // as zero bytes, as a listing snapshots it.
    Result<QByteArray> data = readFileContents(asset->path, SourceArtifactParser::largestFileSize);
    const bool read = data.has_value();
    QByteArray bytes = read ? std::move(*data) : QByteArray();
    // Only a text file's body takes its bytes. A caption file's go into its snapshot, which lets them go once
    // they are decoded, so that a long file never stands in memory as bytes, text and entries at once.
    const bool bodyTakesBytes = lowerCasedExtension(asset->fileName) == QLatin1String("txt");
    const SourceArtifact fresh =
        parser.snapshot(*asset, recording.folderPath, now, bodyTakesBytes ? bytes : std::exchange(bytes, {}));
    if (fresh.sha256 != candidate.sha256)
        return failure(ExistingTranscriptImportError::sourceChanged);
    if (!read)
        return failure(ExistingTranscriptImportError::sourceMissing);

    if (fresh.parseError)
        return std::unexpected(malformedSourceError(*fresh.parseError));
    if (fresh.entries.isEmpty())
        return std::unexpected(malformedSourceError(noUsableText()));
    const Result<SourceType> type = sourceType(fresh.originalFileName);
    if (!type)
        return std::unexpected(type.error());
    const bool hasMediaTimestamps = std::ranges::any_of(
        fresh.entries, [](const SourceArtifactEntry &entry) { return entry.timestamp.has_value(); });
    QString body = authoritativeBody(fresh.entries, *type, std::move(bytes));
    if (body.trimmed().isEmpty())
        return std::unexpected(malformedSourceError(noUsableText()));

    const QList<RecordingAsset> transcriptionCandidates = recording.transcriptionCandidates();
    TranscriptDocument document = TranscriptDocument::fresh(recording, std::move(body), now);
    document.audioDurationSeconds =
        transcriptionCandidates.isEmpty() ? std::nullopt : transcriptionCandidates.first().durationSeconds;
    document.importProvenance = TranscriptImportProvenance{
        .sourceArtifactID = fresh.id,
        .sourceType = *type,
        .originalFileName = fresh.originalFileName,
        .originalPath = fresh.originalPath,
        .relativePath = fresh.relativePath,
        .sourceSHA256 = fresh.sha256,
        .importedAt = now,
        .hasMediaTimestamps = hasMediaTimestamps,
        .generatedByQuorvane = false,
    };
    document.origin = TranscriptDocument::Origin::user;
    // The promoted file's own snapshot is the one just taken of the bytes that were checked: read and parsed
    // again it would cost the promotion a second pass over what may be a long file.
    for (const RecordingAsset &file : supportingFiles)
        document.sourceArtifacts.append(&file == &*asset ? fresh : parser.snapshot(file, recording.folderPath, now));
    document.reviewMediaSources =
        ReviewMediaSource::sources(recording, ReviewMediaSource::Provenance::associatedAtTranscriptImport);
    return document;
}

Result<SourceType> ExistingTranscriptImporter::sourceType(const QString &fileName)
{
    const QString extension = lowerCasedExtension(fileName);
    if (extension == QLatin1String("vtt"))
        return SourceType::vtt;
    if (extension == QLatin1String("srt"))
        return SourceType::srt;
    if (extension == QLatin1String("txt"))
        return SourceType::text;
    return failure(ExistingTranscriptImportError::unsupportedFormat);
}

QString ExistingTranscriptImporter::authoritativeBody(const QList<SourceArtifactEntry> &entries, SourceType sourceType,
                                                      QByteArray data)
{
    const bool attributed = std::ranges::any_of(entries, [](const SourceArtifactEntry &entry) {
        return entry.timestamp.has_value() || entry.author.has_value();
    });
    if (attributed) {
        const QList<bool> splits = untimedSplits(entries, sourceType, data);
        // The turns are written from the entries alone: bytes handed over go before they are.
        data = QByteArray();
        // Written a run of turns at a time, so that the turns of a long file never stand in memory all at
        // once beside its entries. Only the last run is written as a body's end, which may need more.
        constexpr qsizetype turnsPerRun = 4096;
        QString body;
        QList<TranscriptBlock> run;
        const auto write = [&](bool bodyEnd) {
            if (!body.isEmpty())
                body += QStringLiteral("\n\n");
            if (bodyEnd) {
                body += TranscriptBlockParser::serialize(run);
                return;
            }
            for (qsizetype index = 0; index < run.size(); ++index) {
                if (index > 0)
                    body += QStringLiteral("\n\n");
                body += TranscriptBlockParser::serializeBlock(run.at(index));
            }
            run.clear();
        };
        for (qsizetype index = 0; index < entries.size(); ++index) {
            TranscriptBlock turn = turnOf(entries.at(index));
            if (splits.at(index))
                turn.headingStyle = TranscriptBlock::HeadingStyle::derivedSplit();
            // Text without a heading after a turn reads as more of that turn's text: written into it, its
            // lines get the protection of a turn's text, and a line such as "## [Untimed split]" stays text.
            if (turn.headingStyle.kind() == TranscriptBlock::HeadingStyle::Kind::none && !run.isEmpty()) {
                run.last().text = run.last().text.toString() + QStringLiteral("\n\n") + turn.text.toString();
                continue;
            }
            if (run.size() >= turnsPerRun)
                write(false);
            run.append(std::move(turn));
        }
        write(true);
        return body;
    }
    if (sourceType != SourceType::text) {
        QStringList parts;
        for (const SourceArtifactEntry &entry : entries)
            parts.append(entry.text);
        return parts.join(QLatin1Char('\n'));
    }
    // Without its byte-order mark, which would open every export and hide a first "## " heading.
    QString text = textOfParsedFile(data);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text.trimmed();
}
