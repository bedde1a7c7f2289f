/*
 * Works out a speaker label from a participant track's path, and converts an asset record to and
 * from JSON. The label is computed from the path at each call and is not written to the JSON.
 */
#include "models/RecordingAsset.h"

#include "models/JsonReader.h"

#include <QFileInfo>
#include <QRegularExpression>

std::optional<QString> RecordingAsset::participantSpeakerName() const
{
    if (kind != RecordingAssetKind::participantAudio)
        return std::nullopt;
    // Only an underscore with digits at the very end is cut, so "Alice_2_12" keeps its first
    // number and gives "Alice_2".
    static const QRegularExpression trackNumber(QStringLiteral("_[0-9]+$"),
                                                QRegularExpression::UseUnicodePropertiesOption);
    // Drops the folder and only the last suffix, so a name with a dot in it stays whole: "A.
    // Smith_3.m4a" gives "A. Smith_3".
    QString name = QFileInfo(path).completeBaseName();
    const QRegularExpressionMatch match = trackNumber.match(name);
    if (match.hasMatch())
        name.remove(match.capturedStart(), match.capturedLength());
    // The name heads the track's turns as their speaker label: a line break would end the heading line there
    // and could start a made-up turn of another speaker, and no control character belongs in a label.
    static const QRegularExpression controlCharacters(QStringLiteral("[\\p{Cc}\\p{Zl}\\p{Zp}]+"),
                                                      QRegularExpression::UseUnicodePropertiesOption);
    // Replacing comes before trimming, so that a control character at either end leaves no blank
    // behind and a name made only of them ends up empty, which gives none.
    name.replace(controlCharacters, QStringLiteral(" "));
    name = name.trimmed();
    if (name.isEmpty())
        return std::nullopt;
    return name;
}

QJsonObject RecordingAsset::toJson() const
{
    QJsonObject object{
        {QStringLiteral("path"), path},
        {QStringLiteral("fileName"), fileName},
        {QStringLiteral("kind"), toStoredName(kind)},
        {QStringLiteral("byteCount"), byteCount},
    };
    if (durationSeconds)
        object.insert(QStringLiteral("durationSeconds"), *durationSeconds);
    return object;
}

Result<RecordingAsset> RecordingAsset::fromJson(const QJsonObject &object)
{
    JsonReader reader(object);
    RecordingAsset asset{
        .path = reader.requiredString(QStringLiteral("path")),
        .fileName = reader.requiredString(QStringLiteral("fileName")),
        .kind = reader.requiredEnum<RecordingAssetKind>(QStringLiteral("kind")),
        .byteCount = reader.requiredInteger(QStringLiteral("byteCount")),
        .durationSeconds = reader.optionalDouble(QStringLiteral("durationSeconds")),
    };
    // The reads above run to the end even when one fails, so the record may be used only after
    // this check.
    if (reader.failed())
        return std::unexpected(reader.error());
    return asset;
}
