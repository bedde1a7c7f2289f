#include "CaptionCueText.h"

#include "TextLines.h"

#include <QHash>
#include <QRegularExpression>

namespace {

const QRegularExpression &markupPattern(CaptionMarkup markup)
{
    static const QRegularExpression anyTag(QStringLiteral("<[^>]+>"), QRegularExpression::UseUnicodePropertiesOption);
    // A tag name starts with a letter or the "/" of a closing tag; override blocks such as "{\an8}" place or
    // style the text in some players.
    static const QRegularExpression tagOrOverride(QStringLiteral(R"(<[A-Za-z/][^<>]*>|\{\\[^}]*\})"),
                                                  QRegularExpression::UseUnicodePropertiesOption);
    return markup == CaptionMarkup::webVTT ? anyTag : tagOrOverride;
}

// The speaker named by a voice tag, with or without classes ("<v Joe>", "<v.loud.first Joe>"), as written:
// its character references are decoded with the rest of the cue.
std::optional<QString> writtenVoiceIn(const QString &markup)
{
    static const QRegularExpression voiceTag(QStringLiteral(R"(<v(?:\.[^\s.>]*)*\s+([^>]+)>)"),
                                             QRegularExpression::CaseInsensitiveOption
                                                 | QRegularExpression::UseUnicodePropertiesOption);
    const QRegularExpressionMatch match = voiceTag.match(markup);
    if (!match.hasMatch())
        return std::nullopt;
    return trimmedOfBlanks(match.captured(1));
}

std::optional<char32_t> referencedCharacter(const QRegularExpressionMatch &reference)
{
    static const QHash<QString, char32_t> named{
        {QStringLiteral("amp"), U'&'},
        {QStringLiteral("lt"), U'<'},
        {QStringLiteral("gt"), U'>'},
        {QStringLiteral("nbsp"), U'\u00A0'},
    };
    if (reference.capturedStart(1) >= 0)
        return named.value(reference.captured(1));
    bool read = false;
    const uint code = reference.capturedStart(2) >= 0 ? reference.captured(2).toUInt(&read, 10)
                                                      : reference.captured(3).toUInt(&read, 16);
    if (!read || code == 0 || code > 0x10FFFF || QChar::isSurrogate(code))
        return std::nullopt;
    return static_cast<char32_t>(code);
}

} // namespace

QString decodedCharacterReferences(const QString &text)
{
    static const QRegularExpression reference(QStringLiteral("&(?:(amp|lt|gt|nbsp)|#([0-9]{1,7})|#[xX]([0-9A-Fa-f]{1,6}));"));
    if (!text.contains(QLatin1Char('&')))
        return text;
    QString decoded;
    decoded.reserve(text.size());
    qsizetype copied = 0;
    for (QRegularExpressionMatchIterator references = reference.globalMatch(text); references.hasNext();) {
        const QRegularExpressionMatch match = references.next();
        const std::optional<char32_t> character = referencedCharacter(match);
        if (!character)
            continue;
        decoded += QStringView(text).sliced(copied, match.capturedStart() - copied);
        decoded += QString::fromUcs4(&*character, 1);
        copied = match.capturedEnd();
    }
    decoded += QStringView(text).sliced(copied);
    return decoded;
}

CaptionCueText readCaptionCueText(const QString &rawText, CaptionMarkup markup)
{
    std::optional<QString> firstVoice;
    QString shown;
    qsizetype copied = 0;
    for (QRegularExpressionMatchIterator tags = markupPattern(markup).globalMatch(rawText); tags.hasNext();) {
        const QRegularExpressionMatch tag = tags.next();
        shown += QStringView(rawText).sliced(copied, tag.capturedStart() - copied);
        copied = tag.capturedEnd();
        const std::optional<QString> voice = writtenVoiceIn(tag.captured());
        if (!voice)
            continue;
        if (!firstVoice)
            firstVoice = voice;
        else if (decodedCharacterReferences(*voice) != decodedCharacterReferences(*firstVoice))
            shown += *voice + QStringLiteral(": ");
    }
    shown += QStringView(rawText).sliced(copied);
    return CaptionCueText{
        .voice = firstVoice ? std::optional(trimmedOfBlanks(decodedCharacterReferences(*firstVoice))) : std::nullopt,
        .text = decodedCharacterReferences(shown).trimmed(),
    };
}
