/*
 * Builds the texts of pipeline failures and the Error values that carry them. Fixed texts come
 * from `describe`; the builder functions compose the rest from an exit code, a file name or a
 * codec and pass them to `Error::from` with the matching case. Builders with further detail share
 * one helper that puts it below the message.
 */
#include "models/TranscriptionError.h"

QString describe(TranscriptionError error)
{
    switch (error) {
    case TranscriptionError::noAudioSource:
        return QStringLiteral("No usable audio file found in this recording folder.");
    case TranscriptionError::whisperNotConfigured:
        return QStringLiteral("Quorvane could not prepare its local transcription engine.");
    case TranscriptionError::incompatibleModel:
        return QStringLiteral("Auto-detect and Chinese require the Multilingual model.");
    case TranscriptionError::audioConversionFailed:
    case TranscriptionError::commandFailed:
    case TranscriptionError::malformedMedia:
    case TranscriptionError::unsupportedCodec:
        break; // their texts need their values
    }
    // Reached by the four cases that break above, so they yield an empty text here.
    return {};
}

namespace {

QString withProgramErrorLines(const QString &message, const QString &programErrorLines)
{
    // Empty detail returns the message alone, which avoids a trailing line break.
    return programErrorLines.isEmpty() ? message : message + QLatin1Char('\n') + programErrorLines;
}

} // namespace

Error audioConversionFailedError(qint32 exitStatus, const QString &programErrorLines)
{
    // The exit code is filled in before the program's lines are appended, so a "%1" in those lines
    // stays as written.
    return Error::from(TranscriptionError::audioConversionFailed,
                       withProgramErrorLines(QStringLiteral("Audio conversion failed with exit code %1.").arg(exitStatus),
                                             programErrorLines));
}

Error commandFailedError(qint32 exitStatus, const QString &programErrorLines)
{
    return Error::from(TranscriptionError::commandFailed,
                       withProgramErrorLines(
                           QStringLiteral("Local Whisper command failed with exit code %1.").arg(exitStatus),
                           programErrorLines));
}

Error whisperNotConfiguredError(const QString &reason)
{
    // Takes its first line from `describe`, so both give the same wording.
    return Error::from(TranscriptionError::whisperNotConfigured,
                       withProgramErrorLines(describe(TranscriptionError::whisperNotConfigured), reason));
}

Error malformedMediaError(const QString &fileName)
{
    return Error::from(TranscriptionError::malformedMedia,
                       fileName + QStringLiteral(" is malformed or incomplete and could not be decoded."));
}

Error unsupportedCodecError(const QString &codecName, const QString &fileName)
{
    // Joined rather than filled into placeholders, so a "%1" in a file name stays literal.
    return Error::from(TranscriptionError::unsupportedCodec,
                       fileName + QStringLiteral(" uses ") + codecName +
                           QStringLiteral(", which this Quorvane build does not support. Ogg support is limited "
                                          "to Vorbis."));
}
