/*
 * Turns a supporting file's bytes into a snapshot with their size, digest and either entries or an
 * error message. Bytes that are not UTF-8 text are rejected first; then the extension sends
 * captions to the caption reader and the rest, HTML once reduced to text, to a test that chooses
 * between body turns and line entries. The bytes are moved along the way, so whatever is measured
 * on them must be taken before parsing. Reading and writing times share one upper limit, so that a
 * time accepted by the one can be written by the other.
 */
#include "services/SourceArtifactParser.h"

#include "models/RelativePath.h"
#include "models/Sha256.h"
#include "platform/FileContents.h"
#include "platform/FileIdentity.h"
#include "services/CaptionCueText.h"
#include "services/OpenedTranscriptSize.h"
#include "services/SourceArtifactParserBody.h"
#include "services/SourceArtifactParserCaptions.h"
#include "services/SourceArtifactParserCommon.h"
#include "services/SourceArtifactParserHTML.h"
#include "services/SourceArtifactParserLines.h"
#include "services/SupportingFileText.h"

#include <QFileInfo>
#include <QStringDecoder>
#include <QVarLengthArray>

#include <cmath>
#include <cstdio>
#include <limits>
#include <utility>

using namespace SourceArtifactReading;

namespace {

// 2^63: whole seconds from here on no longer fit the signed 64-bit count a canonical time is written from.
constexpr double firstUnrepresentableSecond = 9223372036854775808.0;

// The text is read twice, a piece at a time: once for its format, once for its entries.
Result<Entries> parseText(const TextPieces &text, SourceArtifactKind kind)
{
    // A text without such a line is an error, not a file of zero entries.
    if (!NonEmptyLines(text).next())
        return std::unexpected(Error::from(SourceArtifactParserError::emptyText));
    // The test takes its pieces by value and uses up a copy, so the reading after it starts at the
    // beginning again.
    if (readsAsBody(text))
        return bodyEntries(text);
    return lineEntries(text, kind);
}

} // namespace

const qint64 SourceArtifactParser::largestFileSize = largestOpenedTranscriptFileSize;

QString describe(SourceArtifactParserError error)
{
    switch (error) {
    case SourceArtifactParserError::malformedCaptions:
        return QStringLiteral("Caption parsing failed: ");
    case SourceArtifactParserError::notUTF8:
        return QStringLiteral("This source is not valid UTF-8 text.");
    case SourceArtifactParserError::emptyText:
        return QStringLiteral("This source file is empty.");
    }
    // Reached only by a value outside the enum: with no default above, the compiler can warn when
    // a new enumerator has no text.
    return {};
}

Error malformedCaptionsError(const QString &message)
{
    return Error::from(SourceArtifactParserError::malformedCaptions,
                       describe(SourceArtifactParserError::malformedCaptions) + message);
}

QList<SourceArtifact> SourceArtifactParser::snapshotArtifacts(const MeetingRecording &recording,
                                                              const QDateTime &now) const
{
    QList<SourceArtifact> artifacts;
    for (const RecordingAsset &asset : recording.existingTranscriptAssets())
        artifacts.append(snapshot(asset, recording.folderPath, now));
    return artifacts;
}

QString SourceArtifactParser::artifactID(const RecordingAsset &asset, const QString &recordingFolderPath)
{
    // The snapshot builds its id from the same two values; change both together, or an id made
    // here no longer finds its snapshot.
    return SourceArtifact::identifier(relativePathWithin(asset.path, recordingFolderPath),
                                      sourceArtifactKind(asset.kind));
}

SourceArtifact SourceArtifactParser::snapshot(const RecordingAsset &asset, const QString &recordingFolderPath,
                                              const QDateTime &now) const
{
    // The reason a read failed is dropped here: a parse error in the snapshot then speaks of zero
    // bytes, not of the failed read.
    return snapshot(asset, recordingFolderPath, now, readFileContents(asset.path, largestFileSize).value_or(QByteArray()));
}

SourceArtifact SourceArtifactParser::snapshot(const RecordingAsset &asset, const QString &recordingFolderPath,
                                              const QDateTime &now, QByteArray bytes) const
{
    const QString relativePath = relativePathWithin(asset.path, recordingFolderPath);
    const SourceArtifactKind kind = sourceArtifactKind(asset.kind);
    const Result<QDateTime> modified = fileModificationDate(asset.path);

    // Size and digest are taken here because the bytes are moved away below.
    SourceArtifact artifact{
        .id = SourceArtifact::identifier(relativePath, kind),
        .kind = kind,
        .originalFileName = asset.fileName,
        .originalPath = asset.path,
        .relativePath = relativePath,
        .snapshotAt = now,
        .sourceModifiedAt = modified ? std::optional(*modified) : std::nullopt,
        .byteCount = bytes.size(),
        .sha256 = sha256Hex(bytes),
        .parserVersion = SourceArtifact::currentParserVersion,
        .entries = {},
        .parseError = std::nullopt,
    };
    // The extension is compared exactly further on, so it is lower-cased here: "Call.en.VTT" gives
    // "vtt", the part after the last dot.
    if (Result<Entries> entries = parse(std::move(bytes), QFileInfo(asset.path).suffix().toLower(), kind))
        artifact.entries = std::move(*entries);
    else
        artifact.parseError = entries.error().message;
    return artifact;
}

Result<QList<SourceArtifactEntry>> SourceArtifactParser::parse(QByteArray data, const QString &fileExtension,
                                                               SourceArtifactKind kind) const
{
    if (!isUtf8Text(data))
        return std::unexpected(Error::from(SourceArtifactParserError::notUTF8));
    // Read a piece at a time from the bytes, which a long file is held as rather than as its text beside its
    // entries. A leading byte-order mark tells the encoding; it is no part of the first timing line or entry.
    if (fileExtension == QLatin1String("vtt"))
        return captionEntries(TextPieces(std::move(data)), CaptionMarkup::webVTT);
    if (fileExtension == QLatin1String("srt"))
        return captionEntries(TextPieces(std::move(data)), CaptionMarkup::subRip);
    if (fileExtension == QLatin1String("html") || fileExtension == QLatin1String("htm")) {
        // The exchange leaves `data` empty and its temporary ends with this statement, so the raw
        // bytes are gone before the page is reduced to text. The page is decoded whole with its
        // byte-order mark kept, which is why the mark is removed by hand.
        QString page = utf8Text(std::exchange(data, {})).value_or(QString());
        if (page.startsWith(QChar(0xFEFF)))
            page.remove(0, 1);
        return parseText(TextPieces(plainTextFromHTML(page)), kind);
    }
    return parseText(TextPieces(std::move(data)), kind);
}

std::optional<QString> SourceArtifactParser::utf8Text(const QByteArray &data)
{
    if (!isUtf8Text(data))
        return std::nullopt;
    // A byte-order mark is kept as a character: the plain decoder would drop it.
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
    return decoder.decode(data);
}

std::optional<QList<TranscriptBlock::HeadingStyle::Kind>> SourceArtifactParser::bodyFormatHeadings(const QByteArray &data)
{
    if (!isUtf8Text(data))
        return std::nullopt;
    return bodyHeadings(TextPieces(data));
}

std::optional<double> SourceArtifactParser::timestampSeconds(const QString &text, MinuteRange minuteRange)
{
    // Counted before splitting, so a text with many colons is refused without reading its numbers,
    // and the values fit the array's three inline places.
    if (text.count(QLatin1Char(':')) + 1 > 3)
        return std::nullopt;
    QVarLengthArray<double, 3> values;
    for (const QStringView piece : QStringView(text).tokenize(QLatin1Char(':'))) {
        const std::optional<double> value = strictNumber(piece);
        if (!value)
            return std::nullopt;
        values.append(*value);
    }
    // A bare number such as "90" is no time.
    if (values.size() != 2 && values.size() != 3)
        return std::nullopt;
    const auto withinMinute = [](double value) { return value >= 0 && value < 60; };
    const double seconds = values.back();
    // Taken from the end, so that seconds and minutes are found alike with and without hours.
    const double minutes = values.at(values.size() - 2);
    const bool minutesMayPassTheHour = values.size() == 2 && minuteRange == MinuteRange::unbounded;
    // With the unbounded range "75:00" passes and gives 75 * 60 = 4500 seconds; by default it is
    // refused, and "1:75:00" is refused in either range, since minutes under an hour count stay
    // below 60. The tests are negated rather than reversed so that a NaN would fail them too.
    if (!(minutesMayPassTheHour ? minutes >= 0 : withinMinute(minutes)) || !withinMinute(seconds))
        return std::nullopt;
    double total = minutes * 60 + seconds;
    if (values.size() == 3) {
        const double hours = values.first();
        if (!(hours >= 0))
            return std::nullopt;
        total += hours * 3600;
    }
    // An infinite hour count, or one so large that its seconds overflow a 64-bit count, has no canonical
    // form; such a time is unreadable like any other malformed one.
    if (!std::isfinite(total) || std::floor(total) >= firstUnrepresentableSecond)
        return std::nullopt;
    return total;
}

QString SourceArtifactParser::canonicalTimestamp(double seconds)
{
    const double whole = std::floor(seconds);
    qint64 total = 0;
    // Converting a double beyond the range of qint64 is undefined, so such a value is capped
    // first. A negative number or NaN passes neither test and stays 0.
    if (whole >= firstUnrepresentableSecond)
        total = std::numeric_limits<qint64>::max();
    else if (whole > 0)
        total = static_cast<qint64>(whole);
    // Written for every entry, so through the C library rather than QString's own formatting.
    char written[32];
    // Fractions are already cut off, so 3599.9 gives "59:59" and 3600 gives "1:00:00"; 4500 gives
    // 4500 / 3600 = 1 hour and 75 % 60 = 15 minutes, "1:15:00". Hours are not padded. The largest
    // total has 16 digits of hours, which with minutes, seconds and the closing NUL takes 23 of
    // the 32 characters.
    if (total < 3600)
        std::snprintf(written, sizeof written, "%02lld:%02lld", total / 60, total % 60);
    else
        std::snprintf(written, sizeof written, "%lld:%02lld:%02lld", total / 3600, total / 60 % 60, total % 60);
    return QString::fromLatin1(written);
}
