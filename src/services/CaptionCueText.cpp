#include "CaptionCueText.h"

#include "CharacterReferences.h"
#include "TextLines.h"

#include <QRegularExpression>

namespace {

const QRegularExpression &markupPattern(CaptionMarkup markup)
{
    // Override blocks such as "{\an8}" place or style the text in many players, whichever format carries them.
    // No piece of either pattern can run past the next "<" or "{", so matching stays linear in the cue's length.
    static const QRegularExpression anyTag(QStringLiteral(R"(<[^<>]+>|\{\\[^{}]*\})"),
                                           QRegularExpression::UseUnicodePropertiesOption);
    // SubRip files are hand-written: only the tags its players know are markup (bold, italic, underline, font,
    // and the WebVTT voices some tools carry over), so "x<y and y>z" or "the <Enter> key" stay as written.
    static const QRegularExpression knownTag(
        QStringLiteral(R"(</?[biu]>|</?font(?:\s[^<>]*)?>|</v>|<v(?:\.[^\s.<>]*)*(?:\s[^<>]*)?>|\{\\[^{}]*\})"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    return markup == CaptionMarkup::webVTT ? anyTag : knownTag;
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
    const bool mayHoldMarkup = rawText.contains(QLatin1Char('<')) || rawText.contains(QLatin1Char('{'));
    for (QRegularExpressionMatchIterator tags = mayHoldMarkup ? markupPattern(markup).globalMatch(rawText)
                                                               : QRegularExpressionMatchIterator();
         tags.hasNext();) {
        const QRegularExpressionMatch tag = tags.next();
        shown += QStringView(rawText).sliced(copied, tag.capturedStart() - copied);
        copied = tag.capturedEnd();
        const std::optional<QString> voice = writtenVoiceIn(tag.capturedView());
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
