#pragma once

#include "models/Error.h"

#include <QString>
#include <QStringList>

#include <vector>

// Speech made on this machine to measure diarization on. A voice is an espeak-ng voice name ("en-us+f3"), or
// one of the voices recorded from real people that Debian ships: "flite:NAME" or "festival:NAME" (the
// voices of realVoices()).

// A voice built from recordings of one person, the language of the text it can speak, and the character
// set its synthesiser reads.
struct RealVoice {
    QString name;     // as a voice name above
    QString language; // "en", "it", "cs" or "fi"
    QString encoding; // for festival's voices; flite reads UTF-8
};

const std::vector<RealVoice> &realVoices();

// The language a voice speaks: an espeak-ng voice speaks English here, a real voice its own language.
QString voiceLanguage(const QString &voice);

// Each of `sentences` spoken by `voice` as 16-bit samples at `speechSampleRate`, trimmed to the sound. The
// real voices come at different levels and rates from their synthesisers: each sentence is brought to the
// level espeak-ng speaks at, so that no voice is louder than another for being recorded louder.
constexpr int speechSampleRate = 22050;
Result<std::vector<std::vector<qint16>>> speakSentences(const QString &voice, const QStringList &sentences);

// The PCM samples of a 16-bit mono WAVE file; a streamed header may not know the data size.
Result<std::vector<qint16>> wavePcm(const QByteArray &bytes);

// The standard output of a tool that must exit cleanly.
Result<QByteArray> toolOutput(const QString &program, const QStringList &arguments);
