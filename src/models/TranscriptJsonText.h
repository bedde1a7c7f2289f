#pragma once

#include "models/Error.h"
#include "models/JsonSpan.h"
#include "models/TranscriptDocument.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

// A stored transcript's JSON text, read without decoding its body whole: every other member is decoded at once,
// and the body is given out a piece at a time, each piece but the last ending with a line break. So a transcript
// of hundreds of megabytes is indexed holding its file's text and one piece of its body, rather than the body once
// more as a string, again joined into a search text and again lower-cased.
class TranscriptJsonText {
public:
    // The document exactly as `TranscriptDocument::fromJsonText` reads the text, and failing where it fails.
    static Result<TranscriptJsonText> read(QByteArray text);

    // The document with an empty body; its speakers' palette slots are those the whole body gives.
    const TranscriptDocument &withoutBody() const { return m_document; }
    // The body's pieces in order, one at each call, none once all are given; together they are the body.
    std::function<std::optional<QString>()> bodyPieces() const;

    // What a piece of the body holds at least, short of the body's end: a line of the body never breaks a piece.
    static constexpr qsizetype pieceBytes = qsizetype(1) << 20;

private:
    TranscriptJsonText() = default;

    QByteArray m_text;
    // Where the body's escaped characters lie in the text, between its quotes; none when it was decoded whole.
    std::optional<JsonSpan> m_escapedBody;
    // The body, when the text is not of the plain form the piecewise reading follows.
    QString m_wholeBody;
    TranscriptDocument m_document;
};
