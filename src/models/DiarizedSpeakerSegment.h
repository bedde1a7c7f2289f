#pragma once

// A span of audio that the diarization engine gave to one speaker; speakers are numbered from 1.
struct DiarizedSpeakerSegment {
    int speakerNumber;
    double startSeconds;
    double endSeconds;

    bool operator==(const DiarizedSpeakerSegment &) const = default;
};
