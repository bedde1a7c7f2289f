// Parses a generated folder of 500 meetings and compares the time with reading the same media durations the
// way a script would: one ffprobe process per media file.

#include "BenchmarkRatio.h"
#include "MediaFixtures.h"
#include "RecordingFolderParser.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

constexpr int meetingCount = 500;
constexpr int mediaPerMeeting = 3;
constexpr double goal = 10.0;

QString g_library;

// One short m4a is spoken and encoded once, then copied: each meeting gets a mixed recording and two
// participant tracks, a caption file and a chat file.
bool generateLibrary(const QString &root)
{
    const QString speech = root + QStringLiteral("/speech.m4a");
    makeSpeechFile(speech, QStringLiteral("Good morning, everyone. Let us begin."));
    if (QFileInfo(speech).size() == 0)
        return false;
    g_library = root + QStringLiteral("/library");
    const QByteArray captions = "WEBVTT\n\n00:00:00.000 --> 00:00:01.500\nAlice: Good morning, everyone.\n";
    const QByteArray chat = "09:00:01 From Alice to Everyone: Let us begin.\n";
    for (int index = 1; index <= meetingCount; ++index) {
        const QString meeting = g_library + QStringLiteral("/Meeting %1").arg(index, 3, 10, QLatin1Char('0'));
        if (!QDir().mkpath(meeting + QStringLiteral("/audio record")))
            return false;
        const QString name = QFileInfo(meeting).fileName();
        for (const QString &track : {meeting + QLatin1Char('/') + name + QStringLiteral(".m4a"),
                                     meeting + QStringLiteral("/audio record/Alice_1.m4a"),
                                     meeting + QStringLiteral("/audio record/Bob_2.m4a")}) {
            if (!QFile::copy(speech, track))
                return false;
        }
        writeTextFile(meeting + QLatin1Char('/') + name + QStringLiteral(".vtt"), captions);
        writeTextFile(meeting + QStringLiteral("/chat.txt"), chat);
    }
    return true;
}

void parseLibrary(benchmark::State &state)
{
    const RecordingFolderParser parser;
    for (auto _ : state) {
        const Result<QList<MeetingRecording>> parsed = parser.recordings(g_library);
        if (!parsed) {
            state.SkipWithError(parsed.error().message.toStdString().c_str());
            return;
        }
        int timed = 0;
        for (const MeetingRecording &meeting : *parsed) {
            for (const RecordingAsset &asset : meeting.assets)
                timed += asset.durationSeconds.has_value();
        }
        if (parsed->size() != meetingCount || timed != meetingCount * mediaPerMeeting) {
            state.SkipWithError("the parse did not find every meeting and duration");
            return;
        }
        benchmark::DoNotOptimize(parsed);
    }
}

void probeEachMediaFile(benchmark::State &state)
{
    for (auto _ : state) {
        int timed = 0;
        QDirIterator files(g_library, {QStringLiteral("*.m4a")}, QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QProcess probe;
            probe.start(QStringLiteral("ffprobe"),
                        {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                         QStringLiteral("format=duration"), QStringLiteral("-of"),
                         QStringLiteral("default=noprint_wrappers=1:nokey=1"), QStringLiteral("file:") + files.next()});
            probe.waitForFinished(-1);
            bool isNumber = false;
            const double seconds = probe.readAllStandardOutput().trimmed().toDouble(&isNumber);
            timed += isNumber && seconds > 0;
        }
        if (timed != meetingCount * mediaPerMeeting) {
            state.SkipWithError("ffprobe did not report every duration");
            return;
        }
    }
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);

    QTemporaryDir scratch(QDir::tempPath() + QStringLiteral("/quorvane-bench-XXXXXX"));
    if (!scratch.isValid() || !generateLibrary(scratch.path())) {
        std::puts("folder_parser: could not generate the library (goal: >= 10x)");
        return 1;
    }

    // Wall-clock time: the baseline's work happens in child processes, which CPU time of this one misses.
    benchmark::RegisterBenchmark("parse_500_meetings", parseLibrary)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
    benchmark::RegisterBenchmark("ffprobe_per_media_file", probeEachMediaFile)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
    return runAndCompare("folder_parser", "parse_500_meetings", "parse", "ffprobe_per_media_file", "one ffprobe per media file", goal);
}
