#pragma once

// One span in which a numbered speaker talks, as speaker diarization finds it.
struct DiarizedSpeakerSegment {
    int speakerNumber = 1; // 1 for the first speaker the engine tells apart
    double startSeconds = 0;
    double endSeconds = 0;

    bool operator==(const DiarizedSpeakerSegment &) const = default;
};
