/*
 * Puts bookmarks in listing order and converts them to and from JSON. All five fields are required
 * on reading, and one that fails makes the whole bookmark an error.
 */
#include "models/ReviewBookmark.h"

#include "models/JsonReader.h"
#include "models/UuidText.h"

#include <algorithm>

QList<ReviewBookmark> ReviewBookmark::ordered(QList<ReviewBookmark> bookmarks)
{
    // The list is taken by value, so the caller's own stays as it was. A stable sort keeps
    // bookmarks equal in both time and creation in the order they came.
    std::ranges::stable_sort(bookmarks, [](const ReviewBookmark &left, const ReviewBookmark &right) {
        // Creation decides only between equal times: a mark at 12.5 comes before one at 30 even
        // when it was made later.
        if (left.timeSeconds != right.timeSeconds)
            return left.timeSeconds < right.timeSeconds;
        return left.createdAt < right.createdAt;
    });
    return bookmarks;
}

QJsonObject ReviewBookmark::toJson() const
{
    return QJsonObject{
        {QStringLiteral("id"), uuidText(id)},
        {QStringLiteral("timeSeconds"), timeSeconds},
        {QStringLiteral("label"), label},
        {QStringLiteral("note"), note},
        {QStringLiteral("createdAt"), toIso8601(createdAt)},
    };
}

Result<ReviewBookmark> ReviewBookmark::fromJson(const QJsonObject &object)
{
    JsonReader reader(object);
    ReviewBookmark bookmark{
        .id = reader.requiredUuid(QStringLiteral("id")),
        .timeSeconds = reader.requiredDouble(QStringLiteral("timeSeconds")),
        .label = reader.requiredString(QStringLiteral("label")),
        .note = reader.requiredString(QStringLiteral("note")),
        .createdAt = reader.requiredDate(QStringLiteral("createdAt")),
    };
    if (reader.failed())
        return std::unexpected(reader.error());
    return bookmark;
}
