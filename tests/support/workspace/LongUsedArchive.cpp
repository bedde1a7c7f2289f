/*
 * Fills a fixture's archive with many small saved transcripts, then a catalog of people, then one
 * long meeting linked to some of those people. The people come before the meeting because its
 * speaker links need the identifiers the person store hands out. The first failure ends the
 * writing and leaves what was already written in place.
 */
#include "LongUsedArchive.h"

#include "RecordingBuilders.h"
#include "WorkspaceFixture.h"
#include "services/PersonStore.h"
#include "services/TranscriptArchive.h"
#include "services/TranscriptFileStore.h"
#include "services/TranscriptStore.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>

namespace {

QString turnTime(int turn)
{
    // Turns are four seconds apart, so turn 20 starts at 80 seconds and gives "01:20". Two digits
    // is a minimum width: the last of 1600 turns, 1599, starts at 6396 seconds and gives "106:36".
    const int seconds = turn * 4;
    return QStringLiteral("%1:%2").arg(seconds / 60, 2, 10, QLatin1Char('0')).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QString meetingBody(int turnCount, int speakerCount)
{
    QStringList turns;
    turns.reserve(turnCount);
    for (int turn = 0; turn < turnCount; ++turn) {
        // Speakers take turns in a cycle numbered from 1: with 40 speakers, turn 0 is Speaker 1,
        // turn 39 is Speaker 40 and turn 40 is Speaker 1 again. The speaker count must therefore
        // not be zero. The trim removes the space that the last repetition leaves before the blank
        // line between turns.
        turns.append(QStringLiteral("[%1] Speaker %2\n").arg(turnTime(turn)).arg(turn % speakerCount + 1)
                     + QStringLiteral("We went through item %1 of the plan, and the numbers for the quarter look "
                                      "about as we expected; the open questions go to next week's meeting, with the "
                                      "owners named in the notes. ")
                           .arg(turn)
                           .repeated(3)
                           .trimmed());
    }
    return turns.join(QStringLiteral("\n\n"));
}

} // namespace

bool LongUsedArchive::write(const WorkspaceFixture &fixture, int savedTranscriptCount)
{
    const TranscriptStore store(fixture.archive);
    const QString transcripts = QDir(fixture.archive).filePath(TranscriptArchive::transcriptsFolderName);
    if (!QDir().mkpath(transcripts))
        return false;
    // Written as the store writes them, but plainly: thousands of atomic saves, each flushed to the disk and
    // entered in the index, would take most of the test's time.
    for (int number = 0; number < savedTranscriptCount; ++number) {
        const MeetingRecording meeting = recordingIn(fixture.whisper.homePath(QStringLiteral("Meetings/Meeting %1").arg(number)), {});
        // Each transcript is dated one day before the previous one, so number 0 is the newest and
        // the dates are all distinct.
        const TranscriptDocument saved = TranscriptDocument::fresh(
            meeting, QStringLiteral("[00:00] Speaker 1\nMeeting %1 went well.").arg(number), fixture.now.addDays(-number));
        QFile file(QDir(transcripts).filePath(QStringLiteral("Meeting-%1.quorvane.json").arg(number)));
        if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(saved.toJson()).toJson()) < 0)
            return false;
    }

    PersonStore people(fixture.archive);
    QList<Person> created;
    for (int number = 0; number < peopleCount; ++number) {
        // The teams repeat every 12 people, so 300 people make 12 teams of 25.
        const Result<Person> person =
            people.create(QStringLiteral("Person %1").arg(number), QStringLiteral("Team %1").arg(number % 12), fixture.now);
        if (!person)
            return false;
        created.append(*person);
    }

    // The members are set before the save, so a test reads the same meeting and transcript that
    // were handed to the store.
    recording = recordingIn(fixture.whisper.homePath(QStringLiteral("Meetings/Quarterly Review")),
                            {assetAt(fixture.whisper.homePath(QStringLiteral("Meetings/Quarterly Review/call.m4a")),
                                     RecordingAssetKind::audio)});
    transcript = TranscriptDocument::fresh(recording, meetingBody(turnCount, linkedSpeakerCount), fixture.now.addDays(-1));
    // The keys must match the "Speaker N" labels that meetingBody writes. Taking every seventh
    // person spreads the links over the catalog: speaker index 39 links person 273, within the 300
    // created. With this step and catalog, more than 43 linked speakers would run past the end of
    // the list.
    for (int speaker = 0; speaker < linkedSpeakerCount; ++speaker)
        transcript.speakerPersonIDs.insert(QStringLiteral("Speaker %1").arg(speaker + 1), created.at(speaker * 7).id);
    // Unlike the plain files above, the long meeting goes through the store's own save.
    return store.transcripts().persistAssociatedTranscript(transcript, recording).has_value();
}
