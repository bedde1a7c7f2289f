#include "TranscriptBuilders.h"
#include "platform/FileContents.h"
#include "services/SearchGrams.h"
#include "services/TranscriptGramIndex.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

bool holdsAll(const std::vector<SearchGram> &text, const std::vector<SearchGram> &query)
{
    return std::ranges::includes(text, query);
}

// Random texts over a few letters, so that most short queries are found somewhere and many long ones hold
// every run without holding the query.
TEST(SearchGrams, ATextHoldingAQueryHoldsItsRunsAndShortQueriesAreDecidedByThem)
{
    QRandomGenerator random(45);
    const QString letters = QStringLiteral("ab\u00e9\n ");
    const auto randomText = [&](int length) {
        QString text;
        for (int index = 0; index < length; ++index)
            text += letters.at(random.bounded(letters.size()));
        return text;
    };
    int undecided = 0;
    for (int round = 0; round < 2000; ++round) {
        const QString text = randomText(random.bounded(0, 40));
        const QString query = randomText(random.bounded(1, 7));
        const bool held = holdsAll(searchGrams(text), queryGrams(query));
        if (text.contains(query))
            ASSERT_TRUE(held) << text.toStdString() << " / " << query.toStdString();
        else if (queryGramsAreExact(query))
            ASSERT_FALSE(held) << text.toStdString() << " / " << query.toStdString();
        else
            undecided += held;
    }
    // The long queries are where the runs only narrow: the fixture must reach that case.
    EXPECT_GT(undecided, 0);
}

// A long transcript's text is taken a piece at a time, wherever its pieces happen to end: the runs that cross
// from one piece into the next, however short the pieces, are those of the whole text.
TEST(SearchGrams, ATextGivenInPiecesOfAnyLengthHasTheRunsOfTheWhole)
{
    QRandomGenerator random(71);
    const QString letters = QStringLiteral("ab\u00e9\n ");
    for (int round = 0; round < 300; ++round) {
        QString text;
        for (int index = random.bounded(0, 30); index > 0; --index)
            text += letters.at(random.bounded(letters.size()));
        SearchGramCollector pieces;
        for (qsizetype at = 0; at < text.size();) {
            const qsizetype length = std::min<qsizetype>(random.bounded(0, 4), text.size() - at);
            pieces.add(QStringView(text).sliced(at, length));
            at += length;
        }
        ASSERT_EQ(pieces.grams(), searchGrams(text)) << text.toStdString();
    }
}

TEST(SearchGrams, SurrogatePairsAndRunsOfEveryLengthStayApart)
{
    // "ab" as one run of two and "a", "b" as runs of one are different numbers, and so are "\0a" and "a".
    const std::vector<SearchGram> text = searchGrams(QStringLiteral("ab"));
    EXPECT_EQ(text.size(), 3u);
    EXPECT_FALSE(holdsAll(text, queryGrams(QStringLiteral("ba"))));
    const QString emoji = QStringLiteral("x\U0001F600y");
    EXPECT_TRUE(holdsAll(searchGrams(emoji), queryGrams(QStringLiteral("\U0001F600y"))));
    EXPECT_FALSE(holdsAll(searchGrams(emoji), queryGrams(QStringLiteral("\U0001F601"))));
}

class TranscriptGramIndexTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_folder.isValid()); }

    QString path() const { return m_folder.filePath(QStringLiteral("grams")); }

    static TranscriptSummary summaryOf(const QString &title)
    {
        return {.title = title,
                .recordingFolderPath = QStringLiteral("/meetings/") + title,
                .updatedAt = QDateTime(QDate(2026, 3, 1), QTime(9, 0, 0, 250), Qt::UTC),
                .origin = TranscriptDocument::Origin::sample,
                .linkedPersonIDs = {QUuid(QStringLiteral("{6a2f41f5-0b9e-4a59-8a8d-3c9a4f2f9b10}"))}};
    }

    // Three transcripts: one holds "budget", one "budge", one neither.
    TranscriptGramIndex filled() const
    {
        TranscriptGramIndex index;
        index.set(QStringLiteral("/a"), dated, summaryOf(QStringLiteral("A")), searchGrams(u"the budget is up"));
        index.set(QStringLiteral("/b"), dated, summaryOf(QStringLiteral("B")), searchGrams(u"we budge, get it"));
        index.set(QStringLiteral("/c"), dated, summaryOf(QStringLiteral("C")), searchGrams(u"nothing here"));
        return index;
    }

    static QStringList paths(const QList<SearchCandidate> &candidates)
    {
        QStringList list;
        for (const SearchCandidate &candidate : candidates)
            list.append(candidate.path);
        return list;
    }

    static QStringList sorted(const QList<SearchCandidate> &candidates)
    {
        QStringList list = paths(candidates);
        list.sort();
        return list;
    }

    const QDateTime dated = QDateTime(QDate(2026, 3, 1), QTime(8, 0), Qt::UTC);
    QTemporaryDir m_folder;
};

TEST_F(TranscriptGramIndexTest, NarrowsToTheTranscriptsHoldingEveryRunOfTheQuery)
{
    TranscriptGramIndex index = filled();
    EXPECT_EQ(sorted(index.candidates(u"get is")), QStringList{QStringLiteral("/a")});
    // "budge" and "get" both stand in /b, though not as "budget": a candidate that reading settles.
    EXPECT_EQ(sorted(index.candidates(u"budget")), (QStringList{QStringLiteral("/a"), QStringLiteral("/b")}));
    EXPECT_EQ(sorted(index.candidates(u"e")), (QStringList{QStringLiteral("/a"), QStringLiteral("/b"), QStringLiteral("/c")}));
    EXPECT_TRUE(index.candidates(u"zebra").isEmpty());
    EXPECT_TRUE(index.candidates(u"q").isEmpty());
}

TEST_F(TranscriptGramIndexTest, UpdatesReplaceAndRemoveAndAPendingFileIsAlwaysACandidate)
{
    TranscriptGramIndex index = filled();
    index.set(QStringLiteral("/a"), dated, summaryOf(QStringLiteral("A")), searchGrams(u"no money"));
    EXPECT_EQ(sorted(index.candidates(u"budget")), QStringList{QStringLiteral("/b")});
    EXPECT_EQ(sorted(index.candidates(u"money")), QStringList{QStringLiteral("/a")});
    index.setPending(QStringLiteral("/c"), dated.addSecs(5), summaryOf(QStringLiteral("C2")));
    EXPECT_EQ(sorted(index.candidates(u"zebra")), QStringList{QStringLiteral("/c")});
    EXPECT_EQ(index.pendingPaths(), QStringList{QStringLiteral("/c")});
    EXPECT_EQ(index.currentSummary(QStringLiteral("/c"), dated.addSecs(5))->title, QStringLiteral("C2"));
    // Set in this run: it stands only for exactly that date.
    EXPECT_FALSE(index.currentSummary(QStringLiteral("/c"), dated.addSecs(6)));
    index.remove(QStringLiteral("/c"));
    EXPECT_TRUE(index.candidates(u"zebra").isEmpty());
    EXPECT_FALSE(index.keepOnly({QStringLiteral("/a"), QStringLiteral("/b")}));
    EXPECT_TRUE(index.keepOnly({QStringLiteral("/b")}));
    EXPECT_TRUE(index.candidates(u"money").isEmpty());
    EXPECT_FALSE(index.currentSummary(QStringLiteral("/a"), dated));
}

TEST_F(TranscriptGramIndexTest, CandidatesComeNewestFirstOnePerRecordingFolderAndFollowEveryChange)
{
    TranscriptGramIndex index;
    const auto summary = [](const QString &folder, int minute) {
        return TranscriptSummary{.title = folder,
                                 .recordingFolderPath = folder,
                                 .updatedAt = QDateTime(QDate(2026, 3, 1), QTime(9, minute), Qt::UTC),
                                 .linkedPersonIDs = {}};
    };
    const std::vector<SearchGram> budget = searchGrams(u"budget");
    index.set(QStringLiteral("/z"), dated, summary(QStringLiteral("/m1"), 5), budget);
    // Equal times list in the order of the paths.
    index.set(QStringLiteral("/b"), dated, summary(QStringLiteral("/m2"), 5), budget);
    index.set(QStringLiteral("/a"), dated, summary(QStringLiteral("/m3"), 1), budget);
    // Two files of one folder: the later document stands for it, then the later file.
    index.set(QStringLiteral("/old"), dated, summary(QStringLiteral("/m4"), 2), budget);
    index.set(QStringLiteral("/new"), dated, summary(QStringLiteral("/m4"), 3), budget);
    index.set(QStringLiteral("/same-older-file"), dated, summary(QStringLiteral("/m5"), 4), budget);
    index.set(QStringLiteral("/same-newer-file"), dated.addSecs(1), summary(QStringLiteral("/m5"), 4), budget);
    const QStringList ordered{QStringLiteral("/b"), QStringLiteral("/z"), QStringLiteral("/same-newer-file"),
                              QStringLiteral("/new"), QStringLiteral("/a")};
    EXPECT_EQ(paths(index.candidates(u"budget")), ordered);
    // An empty query, a search by person alone, lists every folder.
    EXPECT_EQ(paths(index.candidates(u"")), ordered);

    // Each change is in the next listing: a file edited to the newest, one gone, a folder's newer file gone.
    index.setPending(QStringLiteral("/a"), dated, summary(QStringLiteral("/m3"), 9));
    index.remove(QStringLiteral("/z"));
    index.remove(QStringLiteral("/new"));
    EXPECT_EQ(paths(index.candidates(u"budget")), (QStringList{QStringLiteral("/a"), QStringLiteral("/b"),
                                                               QStringLiteral("/same-newer-file"), QStringLiteral("/old")}));
}

TEST_F(TranscriptGramIndexTest, TheStoredFormReadsBackAndStandsOnlyForFilesOlderThanItsWrite)
{
    TranscriptGramIndex index = filled();
    index.setPending(QStringLiteral("/d"), dated, summaryOf(QStringLiteral("D")));
    ASSERT_TRUE(index.write(path()));
    const QDateTime writtenAt = dated.addSecs(60);
    ASSERT_TRUE(setModificationTime(path(), writtenAt));

    TranscriptGramIndex read = TranscriptGramIndex::read(path());
    EXPECT_EQ(sorted(read.candidates(u"budg")), (QStringList{QStringLiteral("/a"), QStringLiteral("/b")}));
    // A pending file has no runs to store: the next run reads it again.
    EXPECT_FALSE(read.currentSummary(QStringLiteral("/d"), dated));
    EXPECT_EQ(read.currentSummary(QStringLiteral("/a"), dated.addMSecs(400)), summaryOf(QStringLiteral("A")));
    EXPECT_FALSE(read.currentSummary(QStringLiteral("/a"), dated.addSecs(1)));
    // A file changed in the second the index was written may differ under the same date.
    TranscriptGramIndex late;
    late.set(QStringLiteral("/a"), writtenAt, summaryOf(QStringLiteral("A")), searchGrams(u"x"));
    ASSERT_TRUE(late.write(path()));
    ASSERT_TRUE(setModificationTime(path(), writtenAt));
    EXPECT_FALSE(TranscriptGramIndex::read(path()).currentSummary(QStringLiteral("/a"), writtenAt));
}

TEST_F(TranscriptGramIndexTest, ADamagedOrNewerFileReadsAsNoIndex)
{
    ASSERT_TRUE(filled().write(path()));
    const QByteArray whole = readFileContents(path()).value();
    const auto readsAsEmpty = [&](const QByteArray &contents) {
        EXPECT_TRUE(writeFileAtomically(path(), contents));
        EXPECT_TRUE(setModificationTime(path(), dated.addSecs(60)));
        TranscriptGramIndex read = TranscriptGramIndex::read(path());
        return read.candidates(u"e").isEmpty() && !read.currentSummary(QStringLiteral("/a"), dated);
    };
    for (qsizetype cut = 0; cut < whole.size(); cut += 7)
        EXPECT_TRUE(readsAsEmpty(whole.left(cut))) << cut;
    EXPECT_TRUE(readsAsEmpty(whole + "x"));
    QByteArray newer = whole;
    newer[7] = char(TranscriptGramIndex::version + 1);
    EXPECT_TRUE(readsAsEmpty(newer));
    EXPECT_TRUE(readsAsEmpty(QByteArray(whole.size(), '\xff')));
    EXPECT_FALSE(readsAsEmpty(whole));
}

} // namespace
