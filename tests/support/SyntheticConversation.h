#pragma once

#include "DiarizationScoring.h"
#include "models/Error.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// Conversations spoken by synthetic voices (VoiceSynthesis.h), with the exact times at which each voice speaks: the ground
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

// A script's sentences spoken by its voices and placed on the conversation's time line (speechSampleRate),
// not yet mixed: one recording can be mixed under several conditions.
struct RecordedConversation {
    struct Sentence {
        int voice = 0;
        size_t firstSample = 0;
        std::vector<qint16> sound;
    };

    std::vector<Sentence> sentences;
    size_t sampleCount = 0;
    std::vector<SpeakerSpan> turns;
};

Result<RecordedConversation> recordConversation(const ConversationScript &script);

// How a recording reaches the microphone besides the faint noise floor every mix has.
struct MixingConditions {
    int quieterVoice = -1;       // this voice (an index into the script's voices) is turned down ...
    double quieterByDecibels = 0; // ... by this much
    std::optional<double> pinkNoiseDecibelsBelowSpeech; // pink noise (made by sox) this far below the speech
};

// Mixes the recording into a 16-bit mono WAVE file.
Result<SpokenConversation> mixConversation(const RecordedConversation &recording, const MixingConditions &conditions,
                                           const QString &wavePath);

// Speaks the script into a 16-bit mono WAVE file with only the faint noise floor.
Result<SpokenConversation> speakConversation(const ConversationScript &script, const QString &wavePath);
