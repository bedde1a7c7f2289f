/*
 * Puts a named pipe at the path and runs a thread that, once released or past the deadline, keeps
 * opening and closing the writing end. The destructor releases and joins the thread before it
 * removes the pipe.
 */
#include "HeldPipe.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

HeldPipe::HeldPipe(QString path, std::chrono::milliseconds heldAtMost)
    : m_path(std::move(path))
{
    const QByteArray native = QFile::encodeName(m_path);
    m_isMade = ::mkfifo(native.constData(), 0600) == 0;
    const auto deadline = std::chrono::steady_clock::now() + heldAtMost;
    m_feeder = std::jthread([this, native, deadline](std::stop_token stop) {
        while (!stop.stop_requested()) {
            // Opening the writing end lets a reader waiting in its open through; closing it ends what it reads.
            if (m_released || std::chrono::steady_clock::now() > deadline) {
                // With O_NONBLOCK this open fails at once while no reader has the pipe open; a
                // blocking one would hold the thread, and with it the join in the destructor.
                if (const int descriptor = ::open(native.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                    descriptor >= 0)
                    ::close(descriptor);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
}

HeldPipe::~HeldPipe()
{
    release();
    m_feeder.request_stop();
    m_feeder.join();
    const QByteArray native = QFile::encodeName(m_path);
    struct stat status {};
    if (::lstat(native.constData(), &status) == 0 && S_ISFIFO(status.st_mode))
        ::unlink(native.constData());
}
