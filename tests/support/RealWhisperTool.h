#pragma once

#include "models/WhisperCommandConfiguration.h"
#include "models/WhisperModel.h"

#include <QString>

// The whisper-cli this build made (or the one a packager gave it), for the tests that run the real tool.
QString realWhisperToolPath();

// The real tool as an installation lays it out, with its library folder, and the model file.
WhisperCommandConfiguration realWhisperConfiguration(const QString &modelPath, WhisperModel model);

// Writes a model file in the tool's own format with the tiny model's sizes (the English or the multilingual
// vocabulary) and no weights, as the test models whisper.cpp runs its own tests with: the tool loads it, runs
// over the audio at the tiny model's pace and finds no words.
void writeWeightlessWhisperModel(const QString &path, WhisperModel model);
