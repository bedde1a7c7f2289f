#pragma once

#include "models/Error.h"
#include "models/MeetingRecording.h"
#include "models/RecordingAsset.h"
#include "models/SourceArtifact.h"
#include "models/TranscriptBlock.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// Why a supporting file's content cannot be turned into entries. `malformedCaptions` carries the reason in
// its text and is made with `malformedCaptionsError`; `describe` gives the texts of the other two.
enum class SourceArtifactParserError { malformedCaptions, notUTF8, emptyText };

QString describe(SourceArtifactParserError error);

// "Caption parsing failed: " followed by the reason.
Error malformedCaptionsError(const QString &message);

// Snapshots the supporting files of a recording (captions, chat logs, text transcripts) and reads their
// content into entries. It holds no state, so any number of calls may run at once on any thread. Every file
// is read whole; a file that cannot be read or parsed still gets its snapshot, with the failure in
// `parseError`.
class SourceArtifactParser {
public:
    // A caption, chat or text file of a meeting takes kilobytes, a few megabytes for one of days; its snapshot goes
    // into the transcript, which opens for editing up to the same size. A larger file is not read, as a file that
    // cannot be read.
    static const qint64 largestFileSize;

    // One snapshot per transcript, caption and chat file of the recording, in the recording's asset order.
    QList<SourceArtifact> snapshotArtifacts(const MeetingRecording &recording, const QDateTime &now) const;

    // The snapshot of one file. A file that cannot be read is snapshotted as zero bytes.
    SourceArtifact snapshot(const RecordingAsset &asset, const QString &recordingFolderPath, const QDateTime &now) const;
    // The snapshot of one file whose bytes the caller has read already, so that the snapshot describes
    // exactly the bytes the caller goes on to use. Bytes handed over (moved in) are let go once decoded, so
    // that a long file is not held as bytes and text at once.
    SourceArtifact snapshot(const RecordingAsset &asset, const QString &recordingFolderPath, const QDateTime &now,
                            QByteArray bytes) const;

    // The id the snapshot of this asset gets: it depends only on the asset's kind and its place in the folder.
    static QString artifactID(const RecordingAsset &asset, const QString &recordingFolderPath);

    // The entries of a file's bytes: WebVTT ("vtt") and SubRip ("srt") captions as timed cues, HTML ("html",
    // "htm") reduced to text, anything else as plain text or chat. `fileExtension` is lower case. Bytes handed
    // over are let go once decoded.
    Result<QList<SourceArtifactEntry>> parse(QByteArray data, const QString &fileExtension,
                                             SourceArtifactKind kind) const;

    // How each turn of a text file that is read in the body format is headed (a timed heading of the body grammar
    // right above a line of its text makes the format), one per entry, in order; none when the file is read line by
    // line. `data` is the file's bytes; a carriage return and line feed end one line.
    static std::optional<QList<TranscriptBlock::HeadingStyle::Kind>> bodyFormatHeadings(const QByteArray &data);

    // The bytes as text when they are UTF-8 to the byte and hold no NUL, a leading byte-order mark kept as a
    // character.
    static std::optional<QString> utf8Text(const QByteArray &data);

    // How many minutes "mm:ss" may count: captions and chat logs stay below the hour, while the turn headings
    // this application writes count on past it ("[75:00]").
    enum class MinuteRange { belowAnHour, unbounded };

    // Seconds from "hh:mm:ss", "mm:ss" (either with a fraction, "," or "."), or none when the text is no such
    // time, is out of range, or is too large to have a canonical form.
    static std::optional<double> timestampSeconds(const QString &text, MinuteRange minutes = MinuteRange::belowAnHour);

    // "mm:ss" below one hour and "h:mm:ss" from one hour on, of the whole seconds; negative times read as 0.
    static QString canonicalTimestamp(double seconds);
};
