#pragma once

#include "DiarizationScoring.h"
#include "Error.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <vector>

// Conversations spoken by espeak-ng voices, with the exact times at which each voice speaks: the ground
// truth that diarization is measured against.

// One turn: a speaker (an index into the script's voices) says a few sentences, after a pause.
struct ScriptedTurn {
    int speaker = 0;
    QStringList sentences;
    double pauseBeforeSeconds = 0;
    double sentenceGapSeconds = 0; // silence between the turn's sentences, part of the turn
};

struct ConversationScript {
    QStringList voices;
    std::vector<ScriptedTurn> turns;

    QJsonObject toJson() const;
    static Result<ConversationScript> fromJson(const QJsonObject &object);
};

// A script of about `seconds` of speech: turns of 3 to 10 s of varied English sentences, each followed by
// another voice (of the others, the one that has spoken least) after a pause of 0.2 to 0.8 s. The same
// seed gives the same script.
ConversationScript planConversation(const QStringList &voices, double seconds, quint32 seed);

struct SpokenConversation {
    std::vector<SpeakerSpan> turns; // one span per turn, trimmed to the sound, speaker = voice index
    double durationSeconds = 0;
};

// Speaks the script into a 16-bit mono WAVE file (22.05 kHz, espeak-ng's own rate) with a faint noise floor.
Result<SpokenConversation> speakConversation(const ConversationScript &script, const QString &wavePath);
