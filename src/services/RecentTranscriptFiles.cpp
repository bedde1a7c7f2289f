/*
 * Hands back a decoded transcript while its file's version is unchanged, and decodes it again
 * otherwise. The lock guards the hash and the use counter but is released during the read, so
 * several threads can decode at once.
 */
#include "services/RecentTranscriptFiles.h"

#include "services/TranscriptSearchIndex.h"

#include <algorithm>

RecentTranscriptFiles &RecentTranscriptFiles::shared()
{
    static RecentTranscriptFiles files;
    return files;
}

Result<TranscriptDocument> RecentTranscriptFiles::read(const QString &path, Keeping keeping)
{
    // Examined before it is read: a file replaced in between is kept under the older version, and so read
    // again next time.
    const std::optional<FileVersion> version = fileVersion(path);
    if (version) {
        const std::lock_guard lock(m_lock);
        const auto kept = m_kept.find(path);
        if (kept != m_kept.end() && kept->version == *version) {
            kept->lastUse = ++m_uses;
            return kept->transcript;
        }
    }
    Result<TranscriptDocument> transcript = readTranscriptDocument(path);
    if (!transcript || !version || keeping == Keeping::pass)
        return transcript;

    const std::lock_guard lock(m_lock);
    // Replaces an older version under the same path, so the hash grows by at most one and a single
    // removal brings it back to capacity.
    m_kept.insert(path, Kept{.version = *version, .transcript = *transcript, .lastUse = ++m_uses});
    if (m_kept.size() > capacity) {
        const auto oldest = std::ranges::min_element(m_kept, {}, &Kept::lastUse);
        m_kept.erase(oldest);
    }
    return transcript;
}
