#pragma once

#include <QString>

#include <optional>

// How a caption format marks up its cue text. WebVTT escapes every "<" it shows, so anything in angle
// brackets is markup; SubRip files are hand-written, so only the tags its players know are markup there, and
// any other "<" or ">" is text. "{\...}" override blocks are markup in both.
enum class CaptionMarkup { webVTT, subRip };

// A cue's text as a viewer shows it, and the voice that speaks it.
struct CaptionCueText {
    // The name in the first voice tag ("<v Joe>", "<v.loud Joe>"), when the cue has one and it is not blank.
    std::optional<QString> voice;
    // Markup removed, character references decoded, trimmed of white space and line breaks. The words of a
    // later voice other than the first start with that voice's name and ": ", so that they are not credited
    // to the first.
    QString text;
};

// `rawText` is the cue's lines joined with blanks.
CaptionCueText readCaptionCueText(const QString &rawText, CaptionMarkup markup);
