#pragma once

#include "models/Error.h"
#include "models/MeetingRecording.h"
#include "models/TranscriptDocument.h"
#include "models/TranscriptionProgress.h"

#include <functional>
#include <stop_token>

// Turns one meeting recording into a new transcript document on this machine. Saves nothing: the caller
// stores the document it gets.
class TranscriptionService {
public:
    using ProgressCallback = std::function<void(const TranscriptionProgress &)>;

    virtual ~TranscriptionService() = default;

    // Synchronous, for a worker thread. The callback gets the status text of each step before the step
    // begins, on this thread; a caller that shows it elsewhere may block in it until it is shown. Stopping
    // the token ends the run with a cancellation (a run already finished is still returned).
    virtual Result<TranscriptDocument> transcribe(const MeetingRecording &recording, const ProgressCallback &progress,
                                                  std::stop_token stopToken) const = 0;
};
