#pragma once

#include "models/Error.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUuid>

// A point in media time that the user marked while reviewing a transcript.
struct ReviewBookmark {
    QUuid id;
    double timeSeconds = 0;
    QString label;
    QString note;
    QDateTime createdAt;

    // The order bookmarks are listed in everywhere: by time, then by creation, then as stored.
    static QList<ReviewBookmark> ordered(QList<ReviewBookmark> bookmarks);

    QJsonObject toJson() const;
    static Result<ReviewBookmark> fromJson(const QJsonObject &object);

    bool operator==(const ReviewBookmark &) const = default;
};

// Published each time the user chooses a bookmark; the fresh `requestID` makes choosing the same bookmark
// twice a change the editor sees.
struct ReviewBookmarkNavigationRequest {
    QUuid bookmarkID;
    QUuid requestID;

    bool operator==(const ReviewBookmarkNavigationRequest &) const = default;
};
