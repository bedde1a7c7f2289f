#pragma once

#include "models/TranscriptDocument.h"

#include <QDateTime>
#include <QString>

// Transcript documents and files built by hand, for tests of the archive.

// A user's transcript of the folder with a two-turn body, created an hour before it was updated.
TranscriptDocument transcriptOf(const QString &folderPath, const QString &title,
                                const QDateTime &updatedAt = QDateTime(QDate(2026, 3, 2), QTime(10, 0), Qt::UTC));

// A mixed-audio review source of a file kept at `originalPath`, `relativePath` below its meeting's folder.
ReviewMediaSource audioReviewSource(const QString &originalPath, const QString &relativePath);

// Writes the document as the store writes it (pretty-printed JSON); false when the file could not be written.
bool writeTranscriptFile(const QString &path, const TranscriptDocument &transcript);

// Sets the file's modification time, to the millisecond.
bool setModificationTime(const QString &path, const QDateTime &time);
