/*
 * Checks the texts that import errors show and how such errors compare. Error::from builds an
 * error from a case alone, while malformedSourceError also takes a detail, which becomes part of
 * the message. Equality must therefore weigh the case as well as the text.
 */
#include "models/ExistingTranscriptImportError.h"

#include <gtest/gtest.h>

TEST(ExistingTranscriptImportErrorTest, EveryCaseShowsItsOwnText)
{
    // The malformed row passes its own detail, which must follow the fixed sentence after one
    // space; the other rows have fixed texts.
    const std::pair<Error, const char *> cases[] = {
        {malformedSourceError(QStringLiteral("The transcript contains no usable text.")),
         "This file cannot be used as the transcript. The transcript contains no usable text."},
        {Error::from(ExistingTranscriptImportError::unsupportedFormat),
         "Quorvane can promote VTT, SRT, and TXT transcript files."},
        {Error::from(ExistingTranscriptImportError::sourceMissing),
         "The transcript source is no longer associated with this recording. Rescan the recording and try again."},
        {Error::from(ExistingTranscriptImportError::sourceDoesNotBelongToRecording),
         "This transcript source belongs to a different recording. Nothing was imported."},
        {Error::from(ExistingTranscriptImportError::sourceChanged),
         "The transcript source changed after Quorvane inspected it. Review the updated file before trying again."},
        {Error::from(ExistingTranscriptImportError::authoritativeTranscriptExists),
         "This recording already has an authoritative Quorvane transcript. It was not replaced."},
    };
    // As a std::string the message compares by content with the literal, and a failure prints it
    // readably.
    for (const auto &[error, text] : cases)
        EXPECT_EQ(error.message.toStdString(), text);
    // This relies on the malformed row staying first: the case must still be recognisable when a
    // detail was added.
    EXPECT_TRUE(cases[0].first.is(ExistingTranscriptImportError::malformedSource));
}

TEST(ExistingTranscriptImportErrorTest, EqualityComparesTheCaseAndTheDetail)
{
    EXPECT_EQ(Error::from(ExistingTranscriptImportError::sourceChanged),
              Error::from(ExistingTranscriptImportError::sourceChanged));
    EXPECT_NE(Error::from(ExistingTranscriptImportError::sourceChanged),
              Error::from(ExistingTranscriptImportError::sourceMissing));
    EXPECT_EQ(malformedSourceError(QStringLiteral("a")), malformedSourceError(QStringLiteral("a")));
    // Both errors have the same case, so only the detail can tell them apart.
    EXPECT_NE(malformedSourceError(QStringLiteral("a")), malformedSourceError(QStringLiteral("b")));
    // The same text from another kind of failure is another error.
    EXPECT_NE(Error::from(ExistingTranscriptImportError::sourceChanged),
              Error::failure(describe(ExistingTranscriptImportError::sourceChanged)));
}
