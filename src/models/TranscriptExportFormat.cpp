#include "models/TranscriptExportFormat.h"

QString fileExtension(TranscriptExportFormat format)
{
    switch (format) {
    case TranscriptExportFormat::html:
        return QStringLiteral("html");
    case TranscriptExportFormat::markdown:
        return QStringLiteral("md");
    case TranscriptExportFormat::text:
        return QStringLiteral("txt");
    }
    return {};
}

QString formatName(TranscriptExportFormat format)
{
    switch (format) {
    case TranscriptExportFormat::html:
        return QStringLiteral("HTML");
    case TranscriptExportFormat::markdown:
        return QStringLiteral("Markdown");
    case TranscriptExportFormat::text:
        return QStringLiteral("TXT");
    }
    return {};
}
