/*
 * Creates an empty file and has the kernel ask this process, through fanotify, before each open of
 * it. A thread gathers the held opens and allows them once m_released is set or the deadline has
 * passed. The destructor releases, joins that thread and only then closes the descriptor it reads
 * and answers on.
 */
#include "HeldFile.h"

#include <QFile>

#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/fanotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Lets one held open go ahead. The event came with a descriptor for the file that belongs to this
// process, so it is closed here once the answer is written.
void allow(int notifications, int openedFile)
{
    const fanotify_response response{.fd = openedFile, .response = FAN_ALLOW};
    (void)::write(notifications, &response, sizeof response);
    ::close(openedFile);
}

} // namespace

HeldFile::HeldFile(QString path, std::chrono::milliseconds heldAtMost)
    : m_path(std::move(path))
{
    const QByteArray native = QFile::encodeName(m_path);
    // O_EXCL fails on a path that exists, so a file already there is neither held nor removed:
    // m_inode stays 0 and the destructor skips the unlink.
    const int made = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (made < 0)
        return;
    struct stat status {};
    ::fstat(made, &status);
    ::close(made);
    m_inode = status.st_ino;
    // The mark is set after the file was made and closed, so the constructor's own open is not one
    // that waits for an answer.
    m_notifications = ::fanotify_init(FAN_CLASS_CONTENT | FAN_CLOEXEC, O_RDONLY | O_CLOEXEC);
    if (m_notifications < 0 || ::fanotify_mark(m_notifications, FAN_MARK_ADD, FAN_OPEN_PERM, AT_FDCWD, native.constData()) != 0)
        return;
    m_isMade = true;
    const auto deadline = std::chrono::steady_clock::now() + heldAtMost;
    m_answerer = std::jthread([this, deadline](std::stop_token stop) {
        std::vector<int> waiting;
        while (!stop.stop_requested()) {
            pollfd ready{.fd = m_notifications, .events = POLLIN, .revents = 0};
            // Waits at most 1 ms for an event, so a release, the deadline or a stop is noticed
            // even when no reader comes.
            if (::poll(&ready, 1, 1) > 0) {
                alignas(fanotify_event_metadata) char events[4096];
                const ssize_t length = ::read(m_notifications, events, sizeof events);
                auto *event = reinterpret_cast<const fanotify_event_metadata *>(events);
                for (ssize_t left = length; FAN_EVENT_OK(event, left); event = FAN_EVENT_NEXT(event, left)) {
                    if (event->fd >= 0) {
                        waiting.push_back(event->fd);
                        m_heldAReader = true;
                    }
                }
            }
            if (m_released || std::chrono::steady_clock::now() > deadline) {
                for (const int openedFile : waiting)
                    allow(m_notifications, openedFile);
                waiting.clear();
            }
        }
        // The release and the stop can both come just after the check above, so opens still in the
        // list are answered here.
        for (const int openedFile : waiting)
            allow(m_notifications, openedFile);
    });
}

HeldFile::~HeldFile()
{
    release();
    if (m_answerer.joinable()) {
        m_answerer.request_stop();
        m_answerer.join();
    }
    if (m_notifications >= 0)
        ::close(m_notifications);
    const QByteArray native = QFile::encodeName(m_path);
    struct stat status {};
    if (m_inode != 0 && ::lstat(native.constData(), &status) == 0 && status.st_ino == m_inode)
        ::unlink(native.constData());
}
