#include "services/CaptionCueText.h"

#include "models/CharacterReferences.h"
#include "models/TextLines.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

// Where the markup that starts at `at` ("<" or "{") ends, or none when none starts there. Nothing is
// looked for past the next "<" or "{", so reading a cue stays linear in its length, however many of them
// never close.
std::optional<qsizetype> markupEnd(QStringView text, qsizetype at, CaptionMarkup markup)
{
    const bool tag = text.at(at) == QLatin1Char('<');
    // Override blocks such as "{\an8}" place or style the text in many players, whichever format carries them.
    if (!tag && !text.sliced(at).startsWith(QLatin1String("{\\")))
        return std::nullopt;
    const QChar opening = tag ? QLatin1Char('<') : QLatin1Char('{');
    const QChar closing = tag ? QLatin1Char('>') : QLatin1Char('}');
    qsizetype close = at + 1;
    while (close < text.size() && text.at(close) != opening && text.at(close) != closing)
        ++close;
    if (close == text.size() || text.at(close) != closing)
        return std::nullopt;
    if (!tag)
        return close + 1;
    const QStringView inside = text.sliced(at + 1, close - at - 1);
    if (inside.isEmpty())
        return std::nullopt;
    // WebVTT escapes every "<" it shows, so anything in angle brackets is markup.
    if (markup == CaptionMarkup::webVTT)
        return close + 1;
    // SubRip files are hand-written: only the tags its players know are markup (bold, italic, underline,
    // font, and the WebVTT voices some tools carry over), so "x<y and y>z" or "the <Enter> key" stay text.
    const qsizetype nameEnd = std::find_if(inside.begin(), inside.end(), [](QChar character) {
        return character.isSpace();
    }) - inside.begin();
    const QStringView name = inside.first(nameEnd);
    const bool attributesFollow = nameEnd < inside.size();
    const auto is = [&](const char *known) { return name.compare(QLatin1String(known), Qt::CaseInsensitive) == 0; };
    const bool known = (!attributesFollow && (is("b") || is("i") || is("u") || is("/b") || is("/i") || is("/u") || is("/v")))
        || is("font") || is("/font") || is("v")
        || (name.startsWith(QLatin1String("v."), Qt::CaseInsensitive));
    return known ? std::optional(close + 1) : std::nullopt;
}

// The speaker named by a voice tag, with or without classes ("<v Joe>", "<v.loud.first Joe>"), as written:
// its character references are decoded with the rest of the cue.
std::optional<QString> writtenVoiceIn(QStringView markup)
{
    if (!markup.startsWith(QLatin1String("<v"), Qt::CaseInsensitive))
        return std::nullopt;
    static const QRegularExpression voiceTag(QStringLiteral(R"(<v(?:\.[^\s.>]*)*\s+([^>]+)>)"),
                                             QRegularExpression::CaseInsensitiveOption
                                                 | QRegularExpression::UseUnicodePropertiesOption);
    const QRegularExpressionMatch match = voiceTag.match(markup);
    if (!match.hasMatch())
        return std::nullopt;
    return trimmedOfBlanks(match.captured(1));
}

// SubRip's own escapes: "\N" breaks the line, "\h" is a blank that does not break.
QString withSubRipEscapes(QString text)
{
    text.replace(QLatin1String("\\N"), QLatin1String("\n"));
    text.replace(QLatin1String("\\h"), QStringLiteral("\u00A0"));
    return text;
}

} // namespace

CaptionCueText readCaptionCueText(const QString &rawText, CaptionMarkup markup)
{
    std::optional<QString> firstVoice;
    QString shown;
    qsizetype copied = 0;
    for (qsizetype index = 0; index < rawText.size(); ++index) {
        if (rawText.at(index) != QLatin1Char('<') && rawText.at(index) != QLatin1Char('{'))
            continue;
        const std::optional<qsizetype> end = markupEnd(rawText, index, markup);
        if (!end)
            continue;
        shown += QStringView(rawText).sliced(copied, index - copied);
        copied = *end;
        const std::optional<QString> voice = writtenVoiceIn(QStringView(rawText).sliced(index, *end - index));
        index = *end - 1;
        if (!voice)
            continue;
        if (!firstVoice)
            firstVoice = voice;
        else if (decodedCharacterReferences(*voice) != decodedCharacterReferences(*firstVoice))
            shown += *voice + QStringLiteral(": ");
    }
    shown += QStringView(rawText).sliced(copied);
    if (markup == CaptionMarkup::subRip)
        shown = withSubRipEscapes(shown);
    return CaptionCueText{
        .voice = firstVoice ? trimmedNonempty(decodedCharacterReferences(*firstVoice)) : std::nullopt,
        .text = decodedCharacterReferences(shown).trimmed(),
    };
}
