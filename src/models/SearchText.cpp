#include "models/SearchText.h"

#include <algorithm>

QString searchLowercased(QStringView text)
{
    // Most meeting text is ASCII, where both steps reduce to mapping A-Z; the general path costs several
    // times as much per character, and search runs it over whole transcripts.
    if (std::ranges::all_of(text, [](QChar character) { return character.unicode() < 0x80; })) {
        QString lowered(text.size(), Qt::Uninitialized);
        std::ranges::transform(text, lowered.begin(), [](QChar character) {
            const char16_t code = character.unicode();
            return QChar(code >= u'A' && code <= u'Z' ? char16_t(code + (u'a' - u'A')) : code);
        });
        return lowered;
    }
    return text.toString().toLower().normalized(QString::NormalizationForm_C);
}
