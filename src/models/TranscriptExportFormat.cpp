/*
 * Gives a format's file extension and display name as QStrings from its traits row.
 */
#include "models/TranscriptExportFormat.h"

QString fileExtension(TranscriptExportFormat format)
{
    return QString::fromLatin1(exportFormatTraits(format).fileExtension);
}

QString formatName(TranscriptExportFormat format)
{
    return QString::fromLatin1(exportFormatTraits(format).name);
}
