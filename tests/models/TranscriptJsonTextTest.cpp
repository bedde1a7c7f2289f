#include "models/TranscriptJsonText.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {

// A body of several pieces, each stretch of it holding what could go wrong where one piece ends: escaped
// backslashes before an "n" that is no line break, quotes, accents in both forms, a surrogate pair, control
// characters; and a speaker who first speaks well into it.
QString longTrickyBody()
{
    const QString smile = QString::fromUtf16(u"\U0001F600");
    QString body;
    for (int turn = 0; body.size() < 3 * TranscriptJsonText::pieceBytes; ++turn) {
        const int speaker = body.size() > 2 * TranscriptJsonText::pieceBytes ? 9 : turn % 2 + 1;
        body += QStringLiteral("[%1:00] Speaker %2\nA \\\\n path C:\\\\new, \"quoted\" caf\u00e9 cafe\u0301 %3 \t\u0001")
                    .arg(turn)
                    .arg(speaker)
                    .arg(smile);
        body += QStringLiteral("\\n\n\n");
    }
    return body;
}

TEST(TranscriptJsonText, GivesALongBodyInPiecesEndingWithLineBreaksAndTheRestAsTheWholeReaderDoes)
{
    TranscriptDocument written;
    written.schemaVersion = 9;
    written.recordingFolderPath = QStringLiteral("/meetings/Offsite");
    written.title = QStringLiteral("Offsite");
    written.createdAt = QDateTime(QDate(2026, 1, 2), QTime(9, 0), Qt::UTC);
    written.updatedAt = written.createdAt;
    written.body = longTrickyBody();
    // A stored slot of a speaker found only in the last piece is kept; one of a speaker the body lacks goes.
    written.speakerPaletteSlots = {{QStringLiteral("Speaker 9"), 5}, {QStringLiteral("Gone"), 2}};
    for (const QJsonDocument::JsonFormat format : {QJsonDocument::Indented, QJsonDocument::Compact}) {
        const QByteArray text = written.toJsonText(format);
        const TranscriptDocument whole = TranscriptDocument::fromJsonText(text).value();
        ASSERT_EQ(whole.speakerPaletteSlots.value(QStringLiteral("Speaker 9")), 5);
        ASSERT_FALSE(whole.speakerPaletteSlots.contains(QStringLiteral("Gone")));

        const Result<TranscriptJsonText> read = TranscriptJsonText::read(text);
        ASSERT_TRUE(read);
        TranscriptDocument withoutBody = whole;
        withoutBody.body.clear();
        EXPECT_EQ(read->withoutBody(), withoutBody);

        QStringList pieces;
        const auto next = read->bodyPieces();
        for (std::optional<QString> piece = next(); piece; piece = next())
            pieces.append(*piece);
        ASSERT_GE(pieces.size(), 3);
        EXPECT_EQ(pieces.join(QString()), whole.body);
        for (qsizetype index = 0; index + 1 < pieces.size(); ++index)
            EXPECT_TRUE(pieces.at(index).endsWith(QLatin1Char('\n'))) << index;

        // Written again from its pieces, it is the text the whole document writes.
        QByteArray rewritten;
        ASSERT_TRUE(read->withoutBody().writeJsonText(
            format,
            [&rewritten](QByteArrayView piece) -> VoidResult {
                rewritten += piece;
                return {};
            },
            read->bodyPieces()));
        EXPECT_EQ(rewritten, whole.toJsonText(format));
    }
}

} // namespace
