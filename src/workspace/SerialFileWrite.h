#pragma once

#include "workspace/BackgroundWork.h"

#include <functional>
#include <utility>

// A write for the serial file writer, and what is done on the window's thread with its outcome: the work's Result,
// or the failure it threw. A write's outcome is always handled, so whoever waits for it never waits in vain. Apart
// from the writer, so that a controller that only hands writes on declares it rather than including the writer.
class SerialFileWrite {
public:
    using Finish = std::function<void()>;

    template <typename Work, typename Handle>
    SerialFileWrite(Work work, Handle handle)
        : m_run([work = std::move(work), handle = std::move(handle)]() mutable -> Finish {
            return [handle, answer = answerOf(work)]() mutable { handle(std::move(answer)); };
        })
    {
    }

    // Writes on the calling thread; what is to be done with the outcome.
    Finish operator()() const { return m_run(); }

private:
    std::function<Finish()> m_run;
};
