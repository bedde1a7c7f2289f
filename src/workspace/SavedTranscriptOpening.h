#pragma once

#include "models/TranscriptDocument.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

// Opening a saved transcript in place of what the window shows, as each list that opens one asks for it. Every
// open, whichever list it comes from, counts here, so that the latest one wins.
class SavedTranscriptOpening {
public:
    // What the status line says of a saved transcript that could not be read or was refused.
    static inline const QString notLoadedStatus = QStringLiteral("Saved transcript could not be loaded");

    // Starts an open: a read for any open started before, or before the shown transcript was last closed, is
    // dropped from now on.
    virtual quint64 beginOpening() = 0;
    // Whether no other open started, and the shown transcript was not closed, since this one began.
    virtual bool isLatestOpening(quint64 opening) const = 0;
    // A transcript file larger than this is refused, with a message that says why.
    virtual qint64 largestOpenedTranscriptSize() const = 0;
    // Reads the transcript file at `path` off the window's thread for the open begun as `opening`. None when the
    // window moved on while it was read (`stillWanted` says no, or the open is no longer the latest), or when it
    // could not be read or was refused, which the alert and the status line say.
    virtual QCoro::Task<std::optional<TranscriptDocument>> readArchivedTranscript(
        QString path, quint64 opening, std::function<bool()> stillWanted) = 0;
    // Shows a transcript read from an archive list in place of the open recording and its transcript.
    virtual void showArchivedTranscript(const TranscriptDocument &transcript) = 0;

protected:
    ~SavedTranscriptOpening() = default;
};
