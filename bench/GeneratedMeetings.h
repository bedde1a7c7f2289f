#pragma once

// The meeting folders the folder benchmarks generate: the same library for every benchmark that parses one.

#include "MediaFixtures.h"
#include "services/RecordingFolderParser.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <optional>
#include <string>

constexpr int generatedMeetingCount = 500;
constexpr int generatedMediaPerMeeting = 3;

// A library of `meetingCount` meetings in "library" below `root`. One short m4a is spoken and encoded once, then
// copied: each meeting gets a mixed recording and two participant tracks, a caption file and a chat file. None
// when a file could not be made.
inline std::optional<QString> generateMeetingLibrary(const QString &root, int meetingCount = generatedMeetingCount)
{
    const QString speech = root + QStringLiteral("/speech.m4a");
    makeSpeechFile(speech, QStringLiteral("Good morning, everyone. Let us begin."));
    if (QFileInfo(speech).size() == 0)
        return std::nullopt;
    const QString library = root + QStringLiteral("/library");
    const QByteArray captions = "WEBVTT\n\n00:00:00.000 --> 00:00:01.500\nAlice: Good morning, everyone.\n";
    const QByteArray chat = "09:00:01 From Alice to Everyone: Let us begin.\n";
    for (int index = 1; index <= meetingCount; ++index) {
        const QString meeting = library + QStringLiteral("/Meeting %1").arg(index, 3, 10, QLatin1Char('0'));
        if (!QDir().mkpath(meeting + QStringLiteral("/audio record")))
            return std::nullopt;
        const QString name = QFileInfo(meeting).fileName();
        for (const QString &track : {meeting + QLatin1Char('/') + name + QStringLiteral(".m4a"),
                                     meeting + QStringLiteral("/audio record/Alice_1.m4a"),
                                     meeting + QStringLiteral("/audio record/Bob_2.m4a")}) {
            if (!QFile::copy(speech, track))
                return std::nullopt;
        }
        writeTextFile(meeting + QLatin1Char('/') + name + QStringLiteral(".vtt"), captions);
        writeTextFile(meeting + QStringLiteral("/chat.txt"), chat);
    }
    return library;
}

// One parse of the library by the folder parser; why it falls short when it does not find every meeting and
// every media duration.
inline std::optional<std::string> parseMeetingLibraryOnce(const QString &library)
{
    const Result<QList<MeetingRecording>> parsed = RecordingFolderParser().recordings(library);
    if (!parsed)
        return parsed.error().message.toStdString();
    int timed = 0;
    for (const MeetingRecording &meeting : *parsed) {
        for (const RecordingAsset &asset : meeting.assets)
            timed += asset.durationSeconds.has_value();
    }
    if (parsed->size() != generatedMeetingCount || timed != generatedMeetingCount * generatedMediaPerMeeting)
        return "the parse did not find every meeting and duration";
    return std::nullopt;
}

// The folder parser's own time for the library, on the calling thread.
inline void parseMeetingLibrary(benchmark::State &state, const QString &library)
{
    for (auto _ : state) {
        if (const std::optional<std::string> failure = parseMeetingLibraryOnce(library)) {
            state.SkipWithError(failure->c_str());
            return;
        }
    }
}
