/*
 * Pins small text helpers: the natural order of names, SHA-256 digests as hex text, splitting into
 * lines and trimming of blanks. They are plain functions on their arguments; naturalSort alone
 * works in place.
 */
#include "models/NaturalSort.h"
#include "models/Sha256.h"
#include "models/TextLines.h"

#include <gtest/gtest.h>

TEST(NaturalSort, OrdersDigitRunsByValueIgnoringCaseAndStaysStable)
{
    // A.txt and a.txt compare equal without case, so they must keep their input order. Track 2
    // precedes track 10 because 2 is less than 10, though as characters 1 sorts before 2.
    QStringList names{QStringLiteral("track 10.m4a"), QStringLiteral("Track 2.m4a"), QStringLiteral("b.txt"),
                      QStringLiteral("A.txt"), QStringLiteral("a.txt")};
    naturalSort(names);
    EXPECT_EQ(names, (QStringList{QStringLiteral("A.txt"), QStringLiteral("a.txt"), QStringLiteral("b.txt"),
                                  QStringLiteral("Track 2.m4a"), QStringLiteral("track 10.m4a")}));
}

TEST(NaturalSort, WorksOnEveryThread)
{
    int fromOtherThread = 0;
    // The join comes before the result is read, so the captured local needs no lock.
    std::thread([&] { fromOtherThread = naturalCompare(QStringLiteral("x9"), QStringLiteral("x10")); }).join();
    EXPECT_LT(fromOtherThread, 0);
}

TEST(Sha256, DigestsUtf8TextInLowerCaseHex)
{
    EXPECT_EQ(sha256Hex(QStringLiteral("abc")),
              QStringLiteral("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
    // The text é is the two bytes C3 A9 in UTF-8, so both overloads must digest the same input.
    EXPECT_EQ(sha256Hex(QStringLiteral("é")), sha256Hex(QByteArray("\xc3\xa9")));
}

TEST(TextLines, SplitsAtEveryNewlineCharacterOnItsOwn)
{
    struct Case {
        QString text;
        QStringList lines;
    };
    // CR and LF each end a line, so a CR LF leaves an empty line between a and b. Empty text still
    // gives one line, and a final newline gives a last empty one.
    const Case cases[] = {
        {QString(), {QString()}},
        {QStringLiteral("a\r\nb"), {QStringLiteral("a"), QString(), QStringLiteral("b")}},
        {QStringLiteral("a\n"), {QStringLiteral("a"), QString()}},
        {QStringLiteral(" a \u2028b\u0085c"), {QStringLiteral(" a "), QStringLiteral("b"), QStringLiteral("c")}},
    };
    for (const Case &testCase : cases)
        EXPECT_EQ(splitLines(testCase.text), testCase.lines) << testCase.text.toStdString();
}

TEST(TextLines, TrimsBlanksButKeepsLineBreaks)
{
    // Trimming stops at a line break, so the blank before the final newline stays.
    EXPECT_EQ(trimmedOfBlanks(QStringLiteral("\t\u00A0\u3000 a b \n")), QStringLiteral("a b \n"));
    EXPECT_EQ(trimmedOfBlanks(QStringLiteral("\r\n a\t")), QStringLiteral("\r\n a"));
    EXPECT_EQ(trimmedOfBlanks(QStringLiteral(" \t ")), QString());
}
