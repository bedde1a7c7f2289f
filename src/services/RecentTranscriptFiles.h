#pragma once

#include "models/Error.h"
#include "models/TranscriptDocument.h"
#include "platform/FileIdentity.h"

#include <QHash>
#include <QString>

#include <mutex>

// The transcript files that archive search read last, decoded, for as long as each file stays the same file
// (every store write puts a new file in place) with the same date. Typing a word searches again at every key,
// and each search reads the newest transcripts that hold it first: mostly the ones the key before read. Shared by
// the whole process and safe to use from any thread.
class RecentTranscriptFiles {
public:
    // How many are kept at most: the transcripts of a screenful of hits and then some, a few megabytes.
    static constexpr qsizetype capacity = 32;

    static RecentTranscriptFiles &shared();

    // The file's document, read and decoded unless it is kept; the read or decoding error otherwise. Only what
    // was read `keeping` it is kept: a common word's thousands of transcripts would push out the few that the
    // next key reads again.
    enum class Keeping { keep, pass };
    Result<TranscriptDocument> read(const QString &path, Keeping keeping = Keeping::keep);

private:
    struct Kept {
        FileVersion version;
        TranscriptDocument transcript;
        quint64 lastUse = 0;
    };

    std::mutex m_lock;
    QHash<QString, Kept> m_kept;
    quint64 m_uses = 0;
};
