#pragma once

// What a batch did with the recordings it ran over.
struct TranscriptionBatchCounts {
    int transcribed = 0;
    int skipped = 0;
    int failed = 0;
};
