#pragma once

#include <QString>

#include <array>

// The file formats a transcript can be exported or shared in, in the order they are offered.
enum class TranscriptExportFormat { html, markdown, text };

inline constexpr std::array allTranscriptExportFormats{
    TranscriptExportFormat::html,
    TranscriptExportFormat::markdown,
    TranscriptExportFormat::text,
};

// "html", "md" or "txt", without the dot.
QString fileExtension(TranscriptExportFormat format);
// The format as the status line names it: "HTML", "Markdown" or "TXT".
QString formatName(TranscriptExportFormat format);
