#pragma once

#include "models/Error.h"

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

// The last lines a failed program wrote to its error output, when there are any, follow the text on lines of
// their own: they are all that tells why it failed.
Error audioConversionFailedError(qint32 exitStatus, const QString &programErrorLines = {});
Error commandFailedError(qint32 exitStatus, const QString &programErrorLines = {});
// The reason (what was missing and where it was looked for) follows the text on a line of its own.
Error whisperNotConfiguredError(const QString &reason);
Error malformedMediaError(const QString &fileName);
Error unsupportedCodecError(const QString &codecName, const QString &fileName);
