/*
 * Fills a home folder with invented meetings, people and transcripts for the screenshots to show.
 * Spoken clips are made once in a cache and copied into the meeting folders; the parser then reads
 * those folders, and what it finds is the basis for the saved transcript. The sample recording and
 * the settings entry for the meetings folder come last. Dates come from one fixed clock, and a
 * step found to have failed ends the program, since a partial archive would give misleading
 * pictures.
 */
#include "FixtureArchive.h"

#include "MediaFixtures.h"
#include "platform/ApplicationSupport.h"
#include "services/PersonStore.h"
#include "services/RecordingFolderParser.h"
#include "services/RecordingSourceStore.h"
#include "services/SampleArchiveProvider.h"
#include "services/TranscriptFileStore.h"
#include "services/TranscriptStore.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QUuid>

#include <cstdio>
#include <cstdlib>

namespace {

// Being noreturn, it lets callers use a result straight after checking it. std::exit does not
// unwind the stack, so destructors of the callers' locals do not run.
[[noreturn]] void fail(const QString &what)
{
    std::fprintf(stderr, "screenshots: the fixture archive could not be made: %s\n", qPrintable(what));
    std::exit(EXIT_FAILURE);
}

void copySpeech(const QString &speechCache, const QString &cached, const QString &target)
{
    // QFile::copy neither creates folders nor overwrites: the parent must be made first, and a
    // target that already exists ends the run, so the home has to be a new one.
    QDir().mkpath(QFileInfo(target).absolutePath());
    if (!QFile::copy(QDir(speechCache).filePath(cached), target))
        fail(target);
}

// The spoken media every home copies, made once: espeak-ng is the slow part.
void makeSpeechCache(const QString &speechCache)
{
    // The video is made last, so finding it means an earlier run got through the other three
    // clips. A run stopped before that point starts again from the first clip.
    if (QFile::exists(QDir(speechCache).filePath(QStringLiteral("video.mp4"))))
        return;
    QDir().mkpath(speechCache);
    makeSpeechFile(QDir(speechCache).filePath(QStringLiteral("meeting.m4a")),
                   QStringLiteral("Good morning, everyone. Let us start with the release plan for next week."));
    makeSpeechFile(QDir(speechCache).filePath(QStringLiteral("alice.m4a")),
                   QStringLiteral("The new layout is ready for review."));
    makeSpeechFile(QDir(speechCache).filePath(QStringLiteral("bob.m4a")),
                   QStringLiteral("I have two questions about the colours."));
    makeSpeechVideo(QDir(speechCache).filePath(QStringLiteral("video.mp4")),
                    QStringLiteral("Welcome to the all hands meeting."));
    // The outcome is judged by the files themselves, so a clip that was not produced is named here
    // instead of surfacing later as a failed copy.
    for (const QString &name : {QStringLiteral("meeting.m4a"), QStringLiteral("alice.m4a"), QStringLiteral("bob.m4a"),
                               QStringLiteral("video.mp4")})
        if (!QFile::exists(QDir(speechCache).filePath(name)))
            fail(QStringLiteral("espeak-ng or ffmpeg made no ") + name);
}

// Other parts rely on this text: the bookmarks sit at its 00:07 and 00:21 turns, the speaker links
// use its names exactly, and the editor's split screen looks for "We still need" in the second
// turn.
const QString weeklySyncBody = QStringLiteral(
    "[00:00] Alice Moreau\nGood morning, everyone. Let us start with the release plan for next week.\n\n"
    "[00:07] Bob Chen\nThe build is green and the installer is signed. We still need the release notes.\n\n"
    "[00:15] Carla Diaz\nI can draft the notes today and send them round by Thursday.\n\n"
    "[00:21] Speaker 4\nOne question from support: will the old importer stay available?\n\n"
    "[00:27] Alice Moreau\nYes, for one more release. Let us write that into the plan.");

// Gives each meeting a different mix of files: audio with captions and chat, separate speaker
// tracks with a video, audio alone, video alone, and chat with no media.
void makeMeetings(const QString &home, const QString &speechCache)
{
    const auto meeting = [&](const QString &name) { return FixtureArchive::meetingFolder(home, name); };
    copySpeech(speechCache, QStringLiteral("meeting.m4a"), meeting(QStringLiteral("Weekly Sync")) + QStringLiteral("/Weekly Sync.m4a"));
    writeTextFile(meeting(QStringLiteral("Weekly Sync")) + QStringLiteral("/Weekly Sync.vtt"),
                  "WEBVTT\n\n00:00:00.000 --> 00:00:06.000\nGood morning, everyone.\n");
    writeTextFile(meeting(QStringLiteral("Weekly Sync")) + QStringLiteral("/chat.txt"),
                  "09:01:12 From Bob Chen to Everyone: Release notes draft is in the shared folder.\n");
    copySpeech(speechCache, QStringLiteral("alice.m4a"), meeting(QStringLiteral("Design Review")) + QStringLiteral("/Audio Record/audioAlice Moreau11.m4a"));
    copySpeech(speechCache, QStringLiteral("bob.m4a"), meeting(QStringLiteral("Design Review")) + QStringLiteral("/Audio Record/audioBob Chen12.m4a"));
    copySpeech(speechCache, QStringLiteral("video.mp4"), meeting(QStringLiteral("Design Review")) + QStringLiteral("/Design Review.mp4"));
    copySpeech(speechCache, QStringLiteral("meeting.m4a"), meeting(QStringLiteral("Customer Call")) + QStringLiteral("/Customer Call.m4a"));
    copySpeech(speechCache, QStringLiteral("video.mp4"), meeting(QStringLiteral("All Hands")) + QStringLiteral("/All Hands.mp4"));
    writeTextFile(meeting(QStringLiteral("Notes Only")) + QStringLiteral("/chat.txt"),
                  "10:15:02 From Carla Diaz to Everyone: Notes are in the wiki.\n");
}

void saveWeeklySyncTranscript(const QString &home, TranscriptStore &store, const QList<MeetingRecording> &recordings)
{
    // The recording is taken from the parser's result instead of being built by hand, so the
    // transcript belongs to the folder as the application itself would find it.
    const auto weeklySync = std::ranges::find(recordings, QStringLiteral("Weekly Sync"), &MeetingRecording::folderName);
    if (weeklySync == recordings.end())
        fail(QStringLiteral("the parser did not find Weekly Sync in ") + home);
    const QDateTime now = FixtureArchive::clock();
    // The transcript is given 08:30, one hour before the fixed clock's 09:30, which stamps the
    // people and bookmarks.
    TranscriptDocument transcript = TranscriptDocument::fresh(*weeklySync, weeklySyncBody, now.addSecs(-3600));
    // Set by hand to 32 min 5 s; it is not measured from the short clip that was copied.
    transcript.audioDurationSeconds = 1925;
    const Result<Person> alice = store.personStore()->create(QStringLiteral("Alice Moreau"), QStringLiteral("Northwind"), now);
    const Result<Person> bob = store.personStore()->create(QStringLiteral("Bob Chen"), QStringLiteral("Northwind"), now);
    const Result<Person> carla = store.personStore()->create(QStringLiteral("Carla Diaz"), QStringLiteral("Contoso"), now);
    if (!alice || !bob || !carla)
        fail(QStringLiteral("the People catalog"));
    // Only two of the four speakers are linked. Carla Diaz is in the catalog but stays unlinked,
    // and Speaker 4 has no person, so both states can be seen.
    transcript.speakerPersonIDs.insert(QStringLiteral("Alice Moreau"), alice->id);
    transcript.speakerPersonIDs.insert(QStringLiteral("Bob Chen"), bob->id);
    transcript.reviewBookmarks = {
        {QUuid::createUuid(), 7, QStringLiteral("Build status"), QStringLiteral("Installer signed"), now},
        {QUuid::createUuid(), 21, QStringLiteral("Support question"), QString(), now},
    };
    if (const Result<QString> saved = store.transcripts().persistAssociatedTranscript(transcript, *weeklySync); !saved)
        fail(saved.error().message);
}

void installSample(const QString &archive, const TranscriptStore &store)
{
    const SampleArchiveProvider provider(archive);
    const Result<SampleArchiveProvider::Installation> installation = provider.installWithRefreshState();
    if (!installation)
        fail(installation.error().message);
    // The transcript is built from the recording that the installation returned, so installing has
    // to come first.
    if (const Result<QString> saved = store.transcripts().saveSample(provider.transcript(installation->recording, FixtureArchive::clock()));
        !saved)
        fail(saved.error().message);
}

} // namespace

// build() spells out the parent folder again for the parser and the settings, so a change here has
// to be made there too.
QString FixtureArchive::meetingFolder(const QString &home, const QString &name)
{
    return home + QStringLiteral("/Documents/Meetings/") + name;
}

QDateTime FixtureArchive::clock()
{
    // A fixed instant in UTC keeps dates the same whatever the day or time zone of the run.
    return QDateTime(QDate(2026, 3, 9), QTime(9, 30), Qt::UTC);
}

void FixtureArchive::build(const QString &home, Contents contents, const QString &speechCache)
{
    QDir().mkpath(home + QStringLiteral("/Documents"));
    // An empty home gets just its Documents folder and returns before any speech is made, so it
    // needs no speech tools.
    if (contents == Contents::empty)
        return;
    makeSpeechCache(speechCache);
    makeMeetings(home, speechCache);

    const QString meetings = home + QStringLiteral("/Documents/Meetings");
    const Result<QList<MeetingRecording>> recordings = RecordingFolderParser().recordings(meetings);
    if (!recordings)
        fail(recordings.error().message);
    // Neither this folder nor the default QSettings below is given the home, so the process must
    // already be set up for that home before build() is called.
    const QString archive = applicationSupportFolder();
    TranscriptStore store(archive);
    saveWeeklySyncTranscript(home, store, *recordings);
    installSample(archive, store);
    QSettings settings;
    RecordingSourceStore(settings).add(meetings);
}
