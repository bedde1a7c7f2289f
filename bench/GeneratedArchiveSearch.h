#pragma once

// What the benchmarks of typing into the archive search share: 1,000 generated transcripts written into an
// archive folder, the ten-letter query typed one key at a time, and the baseline, the transcript store searching
// each prefix of the query itself.

#include "GeneratedTranscripts.h"
#include "TranscriptBuilders.h"
#include "TranscriptStore.h"

#include <QString>

#include <benchmark/benchmark.h>

constexpr int generatedArchiveTranscriptCount = 1000;
// Ten characters that every generated meeting holds at every prefix, in its text and in its captions.
inline const QString typedArchiveQuery = QStringLiteral("before the");

inline bool writeGeneratedArchive(const QString &archive)
{
    for (int number = 0; number < generatedArchiveTranscriptCount; ++number) {
        const QString path =
            archive + QStringLiteral("/Transcripts/Recording-%1.quorvane.json").arg(number, 64, 16, QLatin1Char('0'));
        if (!writeTranscriptFile(path, generatedTranscript(number)))
            return false;
    }
    return true;
}

// Every keystroke finds every meeting in its text and in its captions.
inline bool foundEveryGeneratedMeeting(qsizetype hits)
{
    return hits == 2 * generatedArchiveTranscriptCount;
}

// The baseline: the store searching each prefix of the query on its own.
inline void searchEveryPrefixInTheStore(benchmark::State &state, const TranscriptStore &store)
{
    for (auto _ : state) {
        for (qsizetype typed = 1; typed <= typedArchiveQuery.size(); ++typed) {
            const Result<QList<TranscriptSearchResult>> hits =
                store.searchTranscripts(typedArchiveQuery.left(typed), std::nullopt);
            if (!hits || !foundEveryGeneratedMeeting(hits->size())) {
                state.SkipWithError("the store's search did not find every meeting");
                return;
            }
            benchmark::DoNotOptimize(hits);
        }
    }
}
