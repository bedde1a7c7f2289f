#pragma once

#include "Error.h"

#include <QString>

// The failures of the transcription pipeline. Four cases carry a value in their text and are made with the
// functions below; `describe` gives the text of the three cases without one.
enum class TranscriptionError {
    audioConversionFailed,
    commandFailed,
    malformedMedia,
    unsupportedCodec,
    noAudioSource,
    whisperNotConfigured,
    incompatibleModel,
};

QString describe(TranscriptionError error);

Error audioConversionFailedError(qint32 exitStatus);
Error commandFailedError(qint32 exitStatus);
Error malformedMediaError(const QString &fileName);
Error unsupportedCodecError(const QString &codecName, const QString &fileName);
