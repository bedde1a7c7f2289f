/*
 * Builds synthetic meeting data from one fixed word list, with no randomness or clock, so equal
 * arguments give equal text and dates. One function fills a whole transcript, body and captions,
 * varying it by its number; the other returns only the body of a longer meeting. Both step through
 * the shared words with a running counter and wrap round at the end of the list.
 */
#pragma once

// The transcripts the archive benchmarks generate: the same archive for every benchmark that reads one.

#include "models/TranscriptDocument.h"

#include <QDate>
#include <QDateTime>
#include <QStringList>
#include <QTime>

inline const QStringList &generatedWords()
{
    // Split once, on the first call; later calls return a reference to the same list.
    static const QStringList list = QStringLiteral(
        "we should look at the quarterly budget again before the planning review next week because the numbers "
        "from marketing still do not match what finance reported and Alice wants a decision on hiring soon")
                                        .split(QLatin1Char(' '));
    return list;
}

// A meeting of about 36 KB of speaker turns (or `bodyLength` characters) and a caption file of 90 cues, as a
// transcription with its supporting captions would give.
inline TranscriptDocument generatedTranscript(int number, qsizetype bodyLength = 36000)
{
    // Dates repeat after 300 meetings: number 300 falls on 1 January again, like number 0.
    const QDateTime created(QDate(2026, 1, 1).addDays(number % 300), QTime(9, 0), Qt::UTC);
    TranscriptDocument transcript;
    transcript.recordingFolderPath = QStringLiteral("/home/user/Meetings/Meeting %1").arg(number, 4, 10, QLatin1Char('0'));
    transcript.title = QStringLiteral("Meeting %1").arg(number, 4, 10, QLatin1Char('0'));
    transcript.createdAt = created;
    transcript.updatedAt = created.addSecs(3600);
    transcript.speakerNames = {{QStringLiteral("Speaker 1"), QStringLiteral("Alice")},
                               {QStringLiteral("Speaker 2"), QStringLiteral("Bob")}};
    QString body;
    int second = 0;
    // The number picks the first word, so neighbouring transcripts differ while numbers 34 apart
    // (the list's length) share their wording. It must not be negative, since the remainder would
    // then index before the list.
    int word = number;
    // Length is checked only between turns, so the body ends with a whole turn and may run past
    // `bodyLength`.
    while (body.size() < bodyLength) {
        body += QStringLiteral("[%1:%2] Speaker %3\n")
                    .arg(second / 60, 2, 10, QLatin1Char('0'))
                    .arg(second % 60, 2, 10, QLatin1Char('0'))
                    .arg(second / 17 % 4 + 1);
        for (int index = 0; index < 45; ++index)
            body += generatedWords().at(word++ % generatedWords().size()) + QLatin1Char(' ');
        body += QStringLiteral("\n\n");
        second += 17;
    }
    transcript.body = body;
    SourceArtifact captions;
    captions.id = SourceArtifact::identifier(QStringLiteral("captions.vtt"), SourceArtifactKind::captions);
    captions.kind = SourceArtifactKind::captions;
    captions.originalFileName = QStringLiteral("captions.vtt");
    captions.originalPath = transcript.recordingFolderPath + QStringLiteral("/captions.vtt");
    captions.relativePath = QStringLiteral("captions.vtt");
    captions.snapshotAt = created;
    captions.parserVersion = SourceArtifact::currentParserVersion;
    // One cue per second, its words continuing where the body stopped: entry 75 has id 76 and
    // timestamp 1:15.
    for (int entry = 0; entry < 90; ++entry) {
        QString text;
        for (int index = 0; index < 12; ++index)
            text += generatedWords().at(word++ % generatedWords().size()) + QLatin1Char(' ');
        captions.entries.append(SourceArtifactEntry{.id = QString::number(entry + 1),
                                                    .timestamp = QStringLiteral("%1:%2").arg(entry / 60).arg(entry % 60, 2, 10, QLatin1Char('0')),
                                                    .author = entry % 2 ? QStringLiteral("Alice") : QStringLiteral("Bob"),
                                                    .text = text.trimmed()});
    }
    transcript.sourceArtifacts = {captions};
    return transcript;
}

constexpr int twoHourMeetingTurnCount = 1500;

// A two-hour meeting's body: four speakers taking turns of ten to twenty words, one turn every 4.8 seconds.
inline QString twoHourMeetingBody()
{
    constexpr int meetingSeconds = 2 * 60 * 60;
    QString body;
    int word = 0;
    for (int turn = 0; turn < twoHourMeetingTurnCount; ++turn) {
        // Multiplying first keeps the fraction of 4.8 seconds until the end: turn 3 starts at
        // 21600 / 1500 = 14, whereas dividing first would give 4-second steps.
        const int second = turn * meetingSeconds / twoHourMeetingTurnCount;
        body += QStringLiteral("[%1:%2:%3] Speaker %4\n")
                    .arg(second / 3600, 2, 10, QLatin1Char('0'))
                    .arg(second / 60 % 60, 2, 10, QLatin1Char('0'))
                    .arg(second % 60, 2, 10, QLatin1Char('0'))
                    .arg(turn % 4 + 1);
        QStringList words;
        for (int index = 0; index < 10 + turn % 11; ++index)
            words.append(generatedWords().at(word++ % generatedWords().size()));
        body += words.join(QLatin1Char(' ')) + QStringLiteral("\n\n");
    }
    return body.trimmed();
}
