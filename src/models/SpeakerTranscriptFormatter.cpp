/*
 * Builds transcript bodies from timed segments. Both formatters join neighbouring segments of one
 * speaker, keep the first segment's start as the turn's time and write each turn through
 * writtenTurn(), with an empty line between turns. They differ in the source of the speaker:
 * tracks bring a name, while a mixed source gets a number from speakerNumber(). Only the track
 * formatter sorts; the other takes the segments in the order given.
 */
#include "models/SpeakerTranscriptFormatter.h"

#include <algorithm>
#include <cmath>

namespace {

struct ParticipantTranscriptTurn {
    QString speaker;
    double startSeconds = 0;
    QString text;
};

struct SpeakerTranscriptBlock {
    int speakerNumber = 1;
    double startSeconds = 0;
    QString text;
};

// 65.4 s, "Speaker 2" and "Hello" give "[01:05] Speaker 2", a line break and "Hello".
QString writtenTurn(double startSeconds, const QString &speaker, const QString &text)
{
    return QLatin1Char('[') + transcriptHeadingTime(startSeconds) + QStringLiteral("] ") + speaker +
           QLatin1Char('\n') + text;
}

} // namespace

QString transcriptHeadingTime(double seconds)
{
    // std::round takes halves away from zero. A time that is not finite is no time at all.
    const double rounded = std::isfinite(seconds) ? std::round(seconds) : 0.0;
    // The cap comes before the cast because converting a double beyond the integer's range is
    // undefined.
    const qint64 whole = rounded > 0 ? static_cast<qint64>(std::min(rounded, 9.0e15)) : 0;
    // Two digits are a minimum, so 6000 s reads "100:00".
    return QStringLiteral("%1:%2")
        .arg(whole / 60, 2, 10, QLatin1Char('0'))
        .arg(whole % 60, 2, 10, QLatin1Char('0'));
}

QString ParticipantTrackTranscriptFormatter::format(const QList<ParticipantTranscriptTrack> &tracks)
{
    QList<ParticipantTranscriptTurn> turns;
    for (const ParticipantTranscriptTrack &track : tracks) {
        for (const TimedTranscriptSegment &segment : track.segments)
            turns.append({track.speaker, segment.startSeconds, segment.text});
    }
    // Stable, so segments that start together stay in track order.
    std::stable_sort(turns.begin(), turns.end(), [](const auto &left, const auto &right) {
        return left.startSeconds < right.startSeconds;
    });

    // Joining looks only at the last kept turn and so has to follow the sort. Starts at 0 (A), 2
    // (B) and 5 (A) stay three turns; without B, the two A segments become one turn headed 0.
    QList<ParticipantTranscriptTurn> kept;
    for (const ParticipantTranscriptTurn &turn : std::as_const(turns)) {
        if (!kept.isEmpty() && kept.last().speaker == turn.speaker)
            kept.last().text += QLatin1Char(' ') + turn.text;
        else
            kept.append(turn);
    }

    QStringList written;
    for (const ParticipantTranscriptTurn &turn : std::as_const(kept))
        written.append(writtenTurn(turn.startSeconds, turn.speaker, turn.text));
    return written.join(QStringLiteral("\n\n"));
}

QString SpeakerTranscriptFormatter::format(const QList<TimedTranscriptSegment> &timedSegments,
                                           const QList<DiarizedSpeakerSegment> &diarizedSegments)
{
    QList<SpeakerTranscriptBlock> blocks;
    for (const TimedTranscriptSegment &segment : timedSegments) {
        const int number = speakerNumber(segment, diarizedSegments);
        if (!blocks.isEmpty() && blocks.last().speakerNumber == number)
            blocks.last().text += QLatin1Char(' ') + segment.text;
        else
            blocks.append({number, segment.startSeconds, segment.text});
    }

    QStringList written;
    // Trimmed after joining, so only the outer ends of a block lose white space.
    for (const SpeakerTranscriptBlock &block : std::as_const(blocks))
        written.append(writtenTurn(block.startSeconds, QStringLiteral("Speaker %1").arg(block.speakerNumber),
                                   block.text.trimmed()));
    return written.join(QStringLiteral("\n\n"));
}

int SpeakerTranscriptFormatter::speakerNumber(const TimedTranscriptSegment &segment,
                                              const QList<DiarizedSpeakerSegment> &diarizedSegments)
{
    // This guard must precede first(), which needs a non-empty list.
    if (diarizedSegments.isEmpty())
        return 1;
    // The shared time in seconds: a segment from 10 to 14 and a speaker from 12 to 20 share 14 -
    // 12 = 2. Disjoint ranges would come out negative and are raised to 0.
    const auto overlap = [&segment](const DiarizedSpeakerSegment &speaker) {
        return std::max(0.0, std::min(segment.endSeconds, speaker.endSeconds) -
                                 std::max(segment.startSeconds, speaker.startSeconds));
    };
    const DiarizedSpeakerSegment *candidate = &diarizedSegments.first();
    double candidateOverlap = overlap(*candidate);
    for (const DiarizedSpeakerSegment &speaker : diarizedSegments) {
        const double thisOverlap = overlap(speaker);
        // Strictly greater, so on a tie the earlier entry wins. Each entry is weighed alone;
        // several entries of one speaker are not added up.
        if (thisOverlap > candidateOverlap) {
            candidate = &speaker;
            candidateOverlap = thisOverlap;
        }
    }
    // The candidate starts as the first entry even without overlap, hence this last test.
    return candidateOverlap > 0 ? candidate->speakerNumber : 1;
}
