#pragma once

#include "models/Error.h"
#include "models/JsonReader.h"
#include "models/MeetingRecording.h"
#include "models/Person.h"
#include "models/ReviewBookmark.h"
#include "models/ReviewMediaSource.h"
#include "models/SourceArtifact.h"
#include "models/StoredName.h"
#include "models/TranscriptBlock.h"
#include "models/WhisperModel.h"

#include <QDateTime>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QUuid>

#include <array>
#include <functional>
#include <optional>
#include <utility>

class TranscriptBlockStream;

// How the transcription pipeline made a transcript's body.
struct TranscriptMetadata {
    TranscriptionLanguage requestedLanguage = TranscriptionLanguage::english;
    // The language code the whisper tool reported, when it reported one.
    std::optional<QString> detectedLanguage;
    // "transcribe" or "translate".
    QString transcriptionTask;
    WhisperModel model = WhisperModel::fastEnglish;

    // The language tag of an HTML page of the transcript: what the tool detected, as stored, else the
    // language that was asked for.
    QString htmlLanguage() const;

    QJsonObject toJson() const;
    static Result<TranscriptMetadata> fromJson(const QJsonObject &object);

    bool operator==(const TranscriptMetadata &) const = default;
};

// The caption or text file that a promoted transcript was made from.
struct TranscriptImportProvenance {
    enum class SourceType { vtt, srt, text };

    // The id of the supporting-file snapshot that was promoted.
    QString sourceArtifactID;
    SourceType sourceType = SourceType::text;
    QString originalFileName;
    QString originalPath;
    // Below the recording's folder.
    QString relativePath;
    // The promoted content's digest, 64 lower-case hexadecimal digits.
    QString sourceSHA256;
    QDateTime importedAt;
    // Whether at least one promoted entry carried a media time.
    bool hasMediaTimestamps = false;
    // Whether the application itself wrote the source file; never so for a promoted file.
    bool generatedByQuorvane = false;

    QJsonObject toJson() const;
    static Result<TranscriptImportProvenance> fromJson(const QJsonObject &object);

    bool operator==(const TranscriptImportProvenance &) const = default;
};

template <>
struct StoredNames<TranscriptImportProvenance::SourceType> {
    static constexpr std::array table{
        std::pair{TranscriptImportProvenance::SourceType::vtt, "vtt"},
        std::pair{TranscriptImportProvenance::SourceType::srt, "srt"},
        std::pair{TranscriptImportProvenance::SourceType::text, "text"},
    };
};

// The saved transcript of one meeting recording, or of the included sample: the body in the transcript body
// grammar and everything kept about it. Speakers are known in the three speaker maps by their canonical
// label; the body's headings show the display names of `speakerNames`.
struct TranscriptDocument {
    enum class Origin { user, sample };

    // The format every document made or edited by this version carries.
    static constexpr qint64 currentSchemaVersion = 9;

    qint64 schemaVersion = currentSchemaVersion;
    QString recordingFolderPath;
    QString title;
    QDateTime createdAt;
    QDateTime updatedAt;
    std::optional<double> audioDurationSeconds;
    // Canonical label to the display name its headings show; a label without an entry shows as itself.
    QMap<QString, QString> speakerNames;
    // Canonical label to the linked person's id.
    QMap<QString, QUuid> speakerPersonIDs;
    // Canonical label to its colour slot, 0 to 7.
    QMap<QString, qint64> speakerPaletteSlots;
    std::optional<TranscriptMetadata> transcriptionMetadata;
    std::optional<TranscriptImportProvenance> importProvenance;
    Origin origin = Origin::user;
    QList<SourceArtifact> sourceArtifacts;
    QList<ReviewMediaSource> reviewMediaSources;
    QList<ReviewBookmark> reviewBookmarks;
    QString body;
    // What another version stored in the document that this one does not read, written back as it was read:
    // a version that added a member without a new schema number must not lose it to this one's next save.
    RetainedJson unknownMembers{};

    // Which document this is through all of its edits: a new transcription of the recording, the sample or
    // another recording's transcript is another one.
    struct Identity {
        QString recordingFolderPath;
        QDateTime createdAt;
        Origin origin = Origin::user;

        bool operator==(const Identity &) const = default;
    };
    Identity identity() const { return {recordingFolderPath, createdAt, origin}; }

    // A new document of the current version for a recording's folder, created and updated `now`, with the
    // body's speakers given their colour slots. The title is the folder's name.
    static TranscriptDocument fresh(const MeetingRecording &recording, QString body, const QDateTime &now);

    // The label a speaker as written in the body is known by in the speaker maps.
    QString canonicalSpeakerIdentity(const QString &speaker) const;

    // Gives every speaker of the body exactly one palette slot under its canonical label: present speakers
    // keep theirs, new ones take a free one, and the slots of speakers gone are dropped.
    void reconcileSpeakerPaletteSlots();
    // The same for the blocks of its body, already read.
    void reconcileSpeakerPaletteSlots(const QList<TranscriptBlock> &bodyBlocks);

    // The body's blocks with the names of linked people in place of their speakers; a link that does not
    // resolve shows the speaker followed by " — Missing Person".
    QList<TranscriptBlock> materializedBlocks(const QHash<QUuid, PersonReferenceResolution> &resolutions) const;
    // The same for the blocks of its body, already read.
    QList<TranscriptBlock> materializedBlocks(QList<TranscriptBlock> bodyBlocks,
                                              const QHash<QUuid, PersonReferenceResolution> &resolutions) const;

    // Writes the document's keys, leaving out the duration, metadata and provenance when absent, and the members
    // it did not read.
    QJsonObject toJson() const;
    // The text `QJsonDocument(toJson()).toJson(format)` gives, handed to `write` a piece at a time with the body
    // escaped a stretch at a time: a body of many megabytes is never copied into a JSON tree, and, streamed into
    // a file, never held as one more whole text. The first refusal of `write` ends it.
    VoidResult writeJsonText(QJsonDocument::JsonFormat format,
                             const std::function<VoidResult(QByteArrayView piece)> &write) const;
    // The same with the body given a piece at a time by `bodyPieces` (none once all are given) in place of `body`,
    // for a body that is never held whole.
    VoidResult writeJsonText(QJsonDocument::JsonFormat format, const std::function<VoidResult(QByteArrayView piece)> &write,
                             const std::function<std::optional<QString>()> &bodyPieces) const;
    QByteArray toJsonText(QJsonDocument::JsonFormat format) const;
    // Fills the defaults of older files and brings the palette slots in line with the body's speakers.
    static Result<TranscriptDocument> fromJson(const QJsonObject &object);
    // The same from a stored document's text. The body is decoded from the text straight into its string and
    // only the rest goes through a JSON tree, so that a body of many megabytes stands in memory once beside the
    // text, never also as a tree.
    static Result<TranscriptDocument> fromJsonText(QByteArray text);

    bool operator==(const TranscriptDocument &) const = default;

private:
    friend class TranscriptJsonText;

    // Every key but the body's.
    QJsonObject jsonWithoutBody() const;
    // With the body read already, when the object leaves it out.
    static Result<TranscriptDocument> fromJson(const QJsonObject &object, std::optional<QString> body);
    // The same, leaving the palette slots as stored, for a reader that brings them in line with a body it holds
    // in pieces.
    static Result<TranscriptDocument> decodeMembers(const QJsonObject &object, std::optional<QString> body);
    void reconcileSpeakerPaletteSlots(TranscriptBlockStream &bodyBlocks);
};

template <>
struct StoredNames<TranscriptDocument::Origin> {
    static constexpr std::array table{
        std::pair{TranscriptDocument::Origin::user, "user"},
        std::pair{TranscriptDocument::Origin::sample, "sample"},
    };
};
