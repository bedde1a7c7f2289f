/*
 * Checks that a list model given new rows announces only the ranges removed, inserted and changed.
 * Cards are built from single letters, so "abcde" is a list of five and a case reads as two short
 * strings. Each case fills a fresh model, attaches spies, sets the second list and compares the
 * recorded signals, written as "first-last".
 */
#include "RecordingBuilders.h"
#include "views/inbox/RecordingChoiceListModel.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// The same name gives the same path, so a letter found both before and after stands for one
// recording.
RecordingChoiceRow card(const QString &name, RecordingStatus status = RecordingStatus::notTranscribed)
{
    RecordingChoiceRow row;
    row.recording = recordingIn(QStringLiteral("/meetings/") + name, {});
    row.status = status;
    return row;
}

QList<RecordingChoiceRow> cards(const QString &names)
{
    QList<RecordingChoiceRow> rows;
    for (const QChar name : names)
        rows.append(card(name));
    return rows;
}

// The row signals carry the parent index first, so the row numbers are arguments 1 and 2.
QStringList rangesOf(const QSignalSpy &spy)
{
    QStringList ranges;
    for (const QList<QVariant> &arguments : spy) {
        const int first = arguments.at(1).toInt();
        const int last = arguments.at(2).toInt();
        ranges.append(QStringLiteral("%1-%2").arg(first).arg(last));
    }
    return ranges;
}

// Here the signal carries two model indexes, the first and last changed cell, and their rows are
// taken.
QStringList dataRangesOf(const QSignalSpy &spy)
{
    QStringList ranges;
    for (const QList<QVariant> &arguments : spy) {
        const int first = arguments.at(0).toModelIndex().row();
        const int last = arguments.at(1).toModelIndex().row();
        ranges.append(QStringLiteral("%1-%2").arg(first).arg(last));
    }
    return ranges;
}

} // namespace

// A long inbox refreshed after a watch pass is told only of the cards that came, went or changed, never reset.
TEST(RecordingChoiceListModel, TellsTheViewOnlyOfTheCardsThatCameWentOrChanged)
{
    struct Case {
        const char *what;
        QString before;
        QString after;
        // The card changed in `after`, by its position there; none: no card changed.
        int changedAt = -1;
        // One entry is one signal, so neighbours must come as a single range. From "abcde" to
        // "abxye", c and d go as 2-3, leaving "abe", and x and y then come in as 2-3. Changed rows
        // are counted in the new list: with x put first, d moves from 3 to 4.
        QStringList removed;
        QStringList inserted;
        QStringList changed;
    };
    const QList<Case> cases{
        {"nothing changed", QStringLiteral("abcde"), QStringLiteral("abcde"), -1, {}, {}, {}},
        {"a new card first", QStringLiteral("abcde"), QStringLiteral("xabcde"), -1, {}, {QStringLiteral("0-0")}, {}},
        {"a card gone", QStringLiteral("abcde"), QStringLiteral("abde"), -1, {QStringLiteral("2-2")}, {}, {}},
        {"one card's status", QStringLiteral("abcde"), QStringLiteral("abcde"), 3, {}, {}, {QStringLiteral("3-3")}},
        {"a new card and another's status", QStringLiteral("abcde"), QStringLiteral("xabcde"), 4, {},
         {QStringLiteral("0-0")}, {QStringLiteral("4-4")}},
        {"cards replaced in the middle", QStringLiteral("abcde"), QStringLiteral("abxye"), -1, {QStringLiteral("2-3")},
         {QStringLiteral("2-3")}, {}},
        {"a first list", QString(), QStringLiteral("abc"), -1, {}, {QStringLiteral("0-2")}, {}},
        {"every card gone", QStringLiteral("abc"), QString(), -1, {QStringLiteral("0-2")}, {}, {}},
    };
    for (const Case &example : cases) {
        SCOPED_TRACE(example.what);
        RecordingChoiceListModel model;
        model.setRows(cards(example.before));
        QList<RecordingChoiceRow> after = cards(example.after);
        if (example.changedAt >= 0)
            after[example.changedAt].status = RecordingStatus::transcriptSaved;
        // The spies come after the first setRows, so filling the model is not counted.
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

        model.setRows(after);

        EXPECT_EQ(model.rows(), after);
        EXPECT_EQ(resets.size(), 0);
        EXPECT_EQ(rangesOf(removed), example.removed);
        EXPECT_EQ(rangesOf(inserted), example.inserted);
        EXPECT_EQ(dataRangesOf(changed), example.changed);
    }
}
