#pragma once

// The two-voice conversation the benchmarks of a long meeting speak: the same script for every one of them.

#include "SyntheticConversation.h"

#include <QString>
#include <QStringList>

#include <algorithm>

struct GeneratedConversation {
    ConversationScript script;
    SpokenConversation spoken;
};

// Two espeak-ng voices talking in turns for at least `seconds`, spoken into the WAVE file.
inline Result<GeneratedConversation> speakTwoVoices(double seconds, const QString &wavePath)
{
    // The planner estimates how long sentences take to say; plan again a little longer until it is enough.
    GeneratedConversation generated;
    for (double planned = seconds;;) {
        generated.script = planConversation({QStringLiteral("en-us"), QStringLiteral("en+f4")}, planned, 42);
        Result<SpokenConversation> spoken = speakConversation(generated.script, wavePath);
        if (!spoken)
            return std::unexpected(spoken.error());
        generated.spoken = std::move(*spoken);
        if (generated.spoken.durationSeconds >= seconds)
            return generated;
        planned *= 1.05 * seconds / std::min(generated.spoken.durationSeconds, seconds);
    }
}
