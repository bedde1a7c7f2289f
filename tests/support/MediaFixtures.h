#pragma once

#include <QString>
#include <QStringList>

// Real media made at test time: speech from espeak-ng, encoded by the ffmpeg program. Each function fails
// the calling test (through a fatal gtest assertion) when a tool is missing or fails.

// Speaks `text` with an espeak-ng voice into a 16-bit mono WAVE file (22.05 kHz, espeak's own rate).
void speakToWave(const QString &text, const QString &voice, const QString &wavePath);

// Re-encodes `inputPath` into `outputPath`; ffmpeg picks the codec from the extension unless `codecArguments`
// say otherwise (`{"-c:a", "aac"}`).
void encodeMedia(const QString &inputPath, const QString &outputPath, const QStringList &codecArguments = {});

// A few seconds of speech as an audio file of the given extension ("m4a", "mp3", "wav", "aac", ...).
void makeSpeechFile(const QString &outputPath, const QString &text = QStringLiteral("Hello from the meeting."));

// A short video file (a test pattern) with a speech track.
void makeSpeechVideo(const QString &outputPath, const QString &text = QStringLiteral("Hello from the meeting."));

// A second of video (a test pattern) without any sound track.
void makeSilentVideo(const QString &outputPath);

// Runs a program and fails the test when it cannot start or exits non-zero; returns its standard output.
QByteArray runTool(const QString &program, const QStringList &arguments);

// Writes a small file, creating the folders above it.
void writeTextFile(const QString &path, const QByteArray &contents);
