#include "models/TranscriptBookmarkPlacement.h"

#include <QStringList>

#include <charconv>
#include <cmath>

namespace {

// The standard text-to-number reading: an optional sign, digits with an optional fraction and exponent,
// nothing around them. Independent of the process locale, unlike strtod.
std::optional<double> readNumber(const QString &piece)
{
    const QByteArray bytes = piece.toUtf8();
    const char *begin = bytes.constData();
    const char *end = begin + bytes.size();
    // from_chars takes a minus sign but not a plus sign.
    if (begin != end && *begin == '+' && (end - begin == 1 || begin[1] != '-'))
        ++begin;
    double value = 0;
    const auto [stop, error] = std::from_chars(begin, end, value, std::chars_format::general);
    if (error != std::errc() || stop != end || !std::isfinite(value))
        return std::nullopt;
    return value;
}

struct TimedBlock {
    qsizetype id;
    double seconds;
};

// The blocks that can take bookmarks: timed headings whose time reads as seconds, in block order.
QList<TimedBlock> timedBlocks(const QList<TranscriptBlock> &blocks)
{
    QList<TimedBlock> timed;
    for (const TranscriptBlock &block : blocks) {
        if (const std::optional<QString> time = block.headingStyle.timestampText()) {
            if (const std::optional<double> seconds = TranscriptTimestamp::seconds(*time))
                timed.append(TimedBlock{block.id, *seconds});
        }
    }
    return timed;
}

std::optional<qsizetype> nearestAmong(const QList<TimedBlock> &candidates, double timeSeconds)
{
    const TimedBlock *nearest = nullptr;
    for (const TimedBlock &candidate : candidates) {
        if (!nearest) {
            nearest = &candidate;
            continue;
        }
        const double distance = std::fabs(candidate.seconds - timeSeconds);
        const double nearestDistance = std::fabs(nearest->seconds - timeSeconds);
        if (distance < nearestDistance || (distance == nearestDistance && candidate.seconds < nearest->seconds))
            nearest = &candidate;
    }
    if (!nearest)
        return std::nullopt;
    return nearest->id;
}

// The seconds of a time of up to three whole numbers, each of at most nine digits, as the general reading below
// gives them (every sum of such numbers is exact); none for any other time, left to that reading. Nearly every
// heading's time is such, and a meeting of many hours has hundreds of thousands of them: read without making a
// string for each piece.
std::optional<double> wholeNumberSeconds(QStringView text)
{
    double pieces[3] = {};
    qsizetype count = 0;
    qsizetype digits = 0;
    double value = 0;
    for (const QChar character : text) {
        if (character == QLatin1Char(':')) {
            if (digits == 0 || count == 2)
                return std::nullopt;
            pieces[count++] = value;
            value = 0;
            digits = 0;
        } else if (character >= QLatin1Char('0') && character <= QLatin1Char('9') && digits < 9) {
            value = value * 10 + (character.unicode() - u'0');
            ++digits;
        } else {
            return std::nullopt;
        }
    }
    if (digits == 0)
        return std::nullopt;
    pieces[count++] = value;
    double total = 0;
    double scale = 1;
    for (qsizetype index = count - 1; index >= 0; --index) {
        total += pieces[index] * scale;
        scale *= 60;
    }
    return total;
}

} // namespace

std::optional<double> TranscriptTimestamp::seconds(const QString &text)
{
    if (const std::optional<double> whole = wholeNumberSeconds(text))
        return whole;
    const QStringList pieces = text.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    if (pieces.isEmpty() || pieces.size() > 3)
        return std::nullopt;
    double total = 0;
    double scale = 1;
    for (qsizetype index = pieces.size() - 1; index >= 0; --index) {
        const std::optional<double> value = readNumber(pieces.at(index));
        if (!value)
            return std::nullopt;
        total += *value * scale;
        scale *= 60;
    }
    // Huge pieces can still add up to infinity, which no caller can turn into a position.
    if (!std::isfinite(total))
        return std::nullopt;
    return total;
}

std::optional<qsizetype> TranscriptBookmarkPlacement::nearestBlockID(double timeSeconds,
                                                                     const QList<TranscriptBlock> &blocks)
{
    return nearestAmong(timedBlocks(blocks), timeSeconds);
}

QMap<qsizetype, QList<ReviewBookmark>> TranscriptBookmarkPlacement::bookmarksByBlock(
    const QList<ReviewBookmark> &bookmarks, const QList<TranscriptBlock> &blocks)
{
    const QList<TimedBlock> candidates = timedBlocks(blocks);
    QMap<qsizetype, QList<ReviewBookmark>> placed;
    for (const ReviewBookmark &bookmark : bookmarks) {
        if (const std::optional<qsizetype> blockID = nearestAmong(candidates, bookmark.timeSeconds))
            placed[*blockID].append(bookmark);
    }
    for (QList<ReviewBookmark> &group : placed)
        group = ReviewBookmark::ordered(std::move(group));
    return placed;
}
