#pragma once

#include <QString>

#include <array>
#include <cstddef>

// The file formats a transcript can be exported or shared in, in the order they are offered.
enum class TranscriptExportFormat { html, markdown, text };

// What every place that writes, names or offers a format knows of it. A format is one row here: the exporter,
// the save chooser and the share menu all read this table, so a new row shows everywhere at once and no list
// elsewhere can miss it or run to a different length.
struct TranscriptExportFormatTraits {
    TranscriptExportFormat format;
    // Without the dot: "html".
    const char *fileExtension;
    // As the menus and the status line name it: "HTML" ("Share HTML", "Prepared HTML for sharing").
    const char *name;
    // As the save chooser's filter calls its files: "HTML page".
    const char *kindOfFile;
    // The symbol of its entry in the share menu.
    const char *shareSymbol;
};

inline constexpr std::array transcriptExportFormatTraits{
    TranscriptExportFormatTraits{TranscriptExportFormat::html, "html", "HTML", "HTML page", "safari"},
    TranscriptExportFormatTraits{TranscriptExportFormat::markdown, "md", "Markdown", "Markdown", "doc.richtext"},
    TranscriptExportFormatTraits{TranscriptExportFormat::text, "txt", "TXT", "Plain text", "doc.plaintext"},
};

// Each row stands at its format's own place, so that a format finds its row without a search.
static_assert([] {
    for (std::size_t index = 0; index < transcriptExportFormatTraits.size(); ++index) {
        if (std::size_t(transcriptExportFormatTraits[index].format) != index)
            return false;
    }
    return true;
}());

inline constexpr std::array allTranscriptExportFormats = [] {
    std::array<TranscriptExportFormat, transcriptExportFormatTraits.size()> formats{};
    for (std::size_t index = 0; index < formats.size(); ++index)
        formats[index] = transcriptExportFormatTraits[index].format;
    return formats;
}();

constexpr const TranscriptExportFormatTraits &exportFormatTraits(TranscriptExportFormat format)
{
    return transcriptExportFormatTraits.at(std::size_t(format));
}

// "html", "md" or "txt", without the dot.
QString fileExtension(TranscriptExportFormat format);
// The format as the menus and the status line name it: "HTML", "Markdown" or "TXT".
QString formatName(TranscriptExportFormat format);
