/*
 * Supplies the user-facing texts for the failures of importing an existing transcript. Cases with
 * a fixed text get it from `describe`, while the malformed case is built with its detail in a
 * function of its own.
 */
#include "models/ExistingTranscriptImportError.h"

QString describe(ExistingTranscriptImportError error)
{
    // With no default label, compilers can warn when a new case has no text here.
    switch (error) {
    case ExistingTranscriptImportError::malformedSource:
        break; // its text needs its detail
    case ExistingTranscriptImportError::unsupportedFormat:
        return QStringLiteral("Quorvane can promote VTT, SRT, and TXT transcript files.");
    case ExistingTranscriptImportError::sourceMissing:
        return QStringLiteral("The transcript source is no longer associated with this recording. Rescan the "
                              "recording and try again.");
    case ExistingTranscriptImportError::sourceDoesNotBelongToRecording:
        return QStringLiteral("This transcript source belongs to a different recording. Nothing was imported.");
    case ExistingTranscriptImportError::sourceChanged:
        return QStringLiteral("The transcript source changed after Quorvane inspected it. Review the updated file "
                              "before trying again.");
    case ExistingTranscriptImportError::authoritativeTranscriptExists:
        return QStringLiteral("This recording already has an authoritative Quorvane transcript. It was not "
                              "replaced.");
    }
    return {};
}

// Use this rather than `Error::from` with the case alone, which would take its message from
// `describe` and so leave it empty. The case is still recorded, so `is` recognises the error
// whatever the detail.
Error malformedSourceError(const QString &detail)
{
    return Error::from(ExistingTranscriptImportError::malformedSource,
                       QStringLiteral("This file cannot be used as the transcript. ") + detail);
}
