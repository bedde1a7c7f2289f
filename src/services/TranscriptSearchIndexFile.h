#pragma once

#include "models/JsonSpan.h"
#include "models/TranscriptDocument.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class OpenedFile;

// The search index's file, "TranscriptSearchIndex.json", as a later run reads it: entry by entry, a window of
// its text at a time, so that its text is never held whole. A listing only compares each entry's date with
// its file's, so an entry's document and search text are only checked for their form at first and read back
// from the file when they are used.

// An entry of the index file, as far as a listing needs it.
struct IndexFileEntry {
    // The path it is stored under.
    QString key;
    // The transcript file its "sourceURL" names, and its date.
    QString sourceURL;
    QDateTime sourceModifiedAt;
    // Where its stored form lies in the file.
    JsonSpan place;
};

// The entries in the file's order; none when the file is not one well-formed JSON object, or an entry lacks a
// key or holds a value of the wrong kind (null counts as missing), a date or a file URL that does not parse.
std::optional<QList<IndexFileEntry>> readIndexFileEntries(const OpenedFile &file);

// The file of the changes a run made to the index file since it was last written whole: the same form, but a
// path whose entry the whole file holds and the archive no longer does is stored with null, into `withdrawn`.
std::optional<QList<IndexFileEntry>> readIndexChangesFileEntries(const OpenedFile &file, QStringList &withdrawn);

// An entry's stored form exactly as the file holds it, followed by `padding` zero bytes (for a JSON scanner that
// reads past the end); none when it can no longer be read.
std::optional<QByteArray> readIndexFileEntryText(const OpenedFile &file, JsonSpan place, qsizetype padding = 0);

// The document and search text of the entry at `place`; none when they cannot be read back or do not decode.
struct IndexFileContent {
    TranscriptDocument transcript;
    QString normalizedSearchText;
};
std::optional<IndexFileContent> readIndexFileContent(const OpenedFile &file, JsonSpan place);
// Only the one or the other, for an entry known to read whole: a search reads thousands of documents, and their
// search texts are as long again.
std::optional<TranscriptDocument> readIndexFileTranscript(const OpenedFile &file, JsonSpan place);
std::optional<QString> readIndexFileSearchText(const OpenedFile &file, JsonSpan place);
