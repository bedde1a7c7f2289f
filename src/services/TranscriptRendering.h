#pragma once

#include "models/Error.h"
#include "platform/ContentProducer.h"

#include <QByteArray>
#include <QString>

class TranscriptDocument;

// A document rendered for reading outside Quorvane. Each takes the document as the exporter prepared it, its
// linked speakers already written with their people's names, so that no part of a rendering prepares it a
// second time.

// The body, then a "## Review bookmarks" list when there are bookmarks, in UTF-8.
QByteArray renderedMarkdown(const TranscriptDocument &prepared);
// The body without the marks of its section and untimed-split headings.
QString renderedPlainText(const TranscriptDocument &prepared);
// The whole page in UTF-8, handed to `write` a stretch at a time: as markup, the page of a long transcript of
// short turns takes several times the size of its text.
VoidResult writeRenderedHTML(const TranscriptDocument &prepared, const ContentWriter &write);

// The parts of the page that show the transcript for review.
struct HTMLReviewContent {
    // One section per block.
    QString body;
    // The bookmark list; empty without bookmarks.
    QString bookmarks;

    bool operator==(const HTMLReviewContent &) const = default;
};
HTMLReviewContent renderedReviewContent(const TranscriptDocument &prepared);
