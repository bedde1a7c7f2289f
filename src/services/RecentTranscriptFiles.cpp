#include "services/RecentTranscriptFiles.h"

#include "platform/FileIdentity.h"
#include "services/TranscriptSearchIndex.h"

#include <algorithm>

namespace {

// Which file is at the path now, and as of when: none when it cannot be examined.
std::optional<QString> fileVersion(const QString &path)
{
    const FileIdentityAndDate examined = fileIdentityAndModificationDate(path);
    if (!examined.identity)
        return std::nullopt;
    return *examined.identity + QLatin1Char('@')
        + QString::number(examined.modified ? examined.modified->toMSecsSinceEpoch() : 0);
}

} // namespace

RecentTranscriptFiles &RecentTranscriptFiles::shared()
{
    static RecentTranscriptFiles files;
    return files;
}

Result<TranscriptDocument> RecentTranscriptFiles::read(const QString &path, Keeping keeping)
{
    // Examined before it is read: a file replaced in between is kept under the older version, and so read
    // again next time.
    const std::optional<QString> version = fileVersion(path);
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
    m_kept.insert(path, Kept{.version = *version, .transcript = *transcript, .lastUse = ++m_uses});
    if (m_kept.size() > capacity) {
        const auto oldest = std::ranges::min_element(m_kept, {}, &Kept::lastUse);
        m_kept.erase(oldest);
    }
    return transcript;
}
