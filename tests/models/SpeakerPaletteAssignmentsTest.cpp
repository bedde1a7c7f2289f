/*
 * Pins how speaker labels get one of eight palette slots, 0 to 7, and how the headings of a
 * transcript lead back to those labels. canonicalIdentities reads the labels from a body with the
 * help of a map from label to shown name, and its result feeds reconciled, which merges them with
 * the stored slots. Once no slot is free, reconciled falls back to stableOverflowSlot, which
 * depends on the label alone.
 */
#include "models/SpeakerPaletteAssignments.h"

#include <gtest/gtest.h>

namespace {

using Slots = QMap<QString, qint64>;
using Names = QMap<QString, QString>;

} // namespace

TEST(SpeakerPaletteAssignments, ReconcilesStoredSlotsWithTheBodysSpeakers)
{
    // Stored slots are settled first, then the remaining labels take the lowest free slot in
    // natural order. With Gone at 0, A at 8, B at -1 and C at 1, Gone is not among the identities
    // and 8 and -1 lie outside 0 to 7, so C keeps 1, A gets 0 and B gets 2.
    const struct {
        const char *name;
        QStringList identities;
        Slots existing;
        Slots expected;
    } cases[] = {
        {"fresh slots in natural order",
         {"Speaker 2", "Speaker 10", "Speaker 1", "Speaker 2"},
         {},
         {{"Speaker 1", 0}, {"Speaker 2", 1}, {"Speaker 10", 2}}},
        {"kept slot, the rest take the lowest free", {"A", "B", "C"}, {{"A", 0}}, {{"A", 0}, {"B", 1}, {"C", 2}}},
        {"a kept high slot leaves slot 0 free", {"A", "B"}, {{"A", 5}}, {{"A", 5}, {"B", 0}}},
        {"labels no longer present and slots out of range are dropped",
         {"A", "B", "C"},
         {{"Gone", 0}, {"A", 8}, {"B", -1}, {"C", 1}},
         {{"A", 0}, {"B", 2}, {"C", 1}}},
        {"labels sharing a slot keep it and it is not free",
         {"A", "B", "C"},
         {{"A", 0}, {"B", 0}},
         {{"A", 0}, {"B", 0}, {"C", 1}}},
        {"labels the comparison cannot tell apart each get an entry",
         {"alice", "Alice"},
         {},
         {{"alice", 0}, {"Alice", 1}}},
        {"no identities, no slots", {}, {{"A", 3}}, {}},
    };
    for (const auto &testCase : cases)
        EXPECT_EQ(SpeakerPaletteAssignments::reconciled(testCase.identities, testCase.existing), testCase.expected)
            << testCase.name;
}

TEST(SpeakerPaletteAssignments, OnceAllEightAreTakenNewLabelsOverflow)
{
    QStringList identities;
    for (int number = 1; number <= 9; ++number)
        identities.append(QStringLiteral("Speaker %1").arg(number));
    const Slots assigned = SpeakerPaletteAssignments::reconciled(identities, {});
    // Overflowing labels get an entry too, so the map is larger than the palette.
    ASSERT_EQ(assigned.size(), 9);
    for (int number = 1; number <= 8; ++number)
        EXPECT_EQ(assigned.value(QStringLiteral("Speaker %1").arg(number)), number - 1);
    EXPECT_EQ(assigned.value(QStringLiteral("Speaker 9")),
              SpeakerPaletteAssignments::stableOverflowSlot(QStringLiteral("Speaker 9")));

    // Stored slots fill the palette: a newcomer overflows even though no slot is its own.
    Slots full;
    for (qint64 slot = 0; slot < 8; ++slot)
        full.insert(QStringLiteral("P%1").arg(slot), slot);
    // P0 to P7 hold one slot each, so Bob finds none free and gets his hash slot 4, which he then
    // shares with P4.
    QStringList present = full.keys();
    present.append(QStringLiteral("Bob"));
    EXPECT_EQ(SpeakerPaletteAssignments::reconciled(present, full).value(QStringLiteral("Bob")), 4);
}

TEST(SpeakerPaletteAssignments, OverflowSlotIsAFixedHashOfTheUtf8Bytes)
{
    // The numbers are written out because a changed hash would move the colours of overflowing
    // labels between runs of different builds.
    const struct {
        const char *label;
        qint64 slot;
    } cases[] = {{"", 5}, {"a", 4}, {"abc", 3}, {"Alice", 7}, {"Bob", 4}, {"Speaker 1", 5},
                 {"Zo\u00eb", 4}, {"Zoe\u0308", 5}}; // bytes as they are, not normalised
    for (const auto &testCase : cases)
        EXPECT_EQ(SpeakerPaletteAssignments::stableOverflowSlot(QString::fromUtf8(testCase.label)), testCase.slot)
            << testCase.label;
}

TEST(SpeakerPaletteAssignments, HeadingsMapBackToTheLabelsThatCarryTheirNames)
{
    const QString body = QStringLiteral("Lead text\n\n[00:01] Alice\nHi\n\n[00:02]\nno speaker\n\n"
                                        "## [Untimed split] Bob\n\nYo\n\n## Notes\n\n[00:03] Alice\nAgain");
    // Two labels carry the name Alice. The map's own text order has Speaker 10 before Speaker 3,
    // so the expected Speaker 3 shows that natural order picks the winner.
    const Names names{{"Speaker 10", "Alice"}, {"Speaker 3", "Alice"}, {"Speaker 1", "Carol"}};
    // Labels come in body order, repeats included. The heading without speaker adds nothing, and
    // Bob and Notes, which no label is named, stand for themselves.
    EXPECT_EQ(SpeakerPaletteAssignments::canonicalIdentities(body, names),
              (QStringList{"Speaker 3", "Bob", "Notes", "Speaker 3"}));
    EXPECT_EQ(SpeakerPaletteAssignments::canonicalIdentities(body, names, SpeakerPaletteAssignments::Repeats::dropped),
              (QStringList{"Speaker 3", "Bob", "Notes"}));
    EXPECT_EQ(SpeakerPaletteAssignments::canonicalIdentity(QStringLiteral("Alice"), names), QStringLiteral("Speaker 3"));
    EXPECT_EQ(SpeakerPaletteAssignments::canonicalIdentity(QStringLiteral("Carol"), names), QStringLiteral("Speaker 1"));
    EXPECT_EQ(SpeakerPaletteAssignments::canonicalIdentity(QStringLiteral("Speaker 1"), names),
              QStringLiteral("Speaker 1"));
    EXPECT_TRUE(SpeakerPaletteAssignments::canonicalIdentities(QStringLiteral("just text"), names).isEmpty());
}

TEST(SpeakerPaletteAssignments, ARenamedSpeakerKeepsItsColour)
{
    // The heading reads Alice, but the name map turns it back into Speaker 1, which still owns
    // slot 6. Looked up as Alice, the speaker would be a newcomer and get slot 0.
    const Slots before{{"Speaker 1", 6}, {"Speaker 2", 2}};
    const QString body = QStringLiteral("[00:01] Alice\nHi\n\n[00:02] Speaker 2\nHello");
    const Slots after = SpeakerPaletteAssignments::reconciled(
        SpeakerPaletteAssignments::canonicalIdentities(body, {{"Speaker 1", "Alice"}}), before);
    EXPECT_EQ(after, before);
}
