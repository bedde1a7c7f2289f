#include "TypingWriterText.h"
#include "models/TranscriptBlock.h"
#include "services/TranscriptSearchIndex.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

namespace {

// A write begins at most this long after the keystroke it saves first, and takes well under the rest.
constexpr qint64 coalescingAndWriteMilliseconds = 300 + 700;

// QUORVANE_KILL_RUNS sets the number of runs; a few by default, 200 for the full trial.
int runCount()
{
    bool given = false;
    const int runs = qEnvironmentVariableIntValue("QUORVANE_KILL_RUNS", &given);
    return given && runs > 0 ? runs : 5;
}

} // namespace

// A process typing into a turn is killed at a random moment: the saved file always reads, and holds the turn
// as typed up to a moment no longer ago than a write's delay.
TEST(TypingKilled, TheSavedFileHoldsARecentPrefixOfTheTyping)
{
    const QString typed = typingWriterText();
    for (int run = 0; run < runCount(); ++run) {
        QTemporaryDir temporary;
        ASSERT_TRUE(temporary.isValid());
        QProcess writer;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TMPDIR"), temporary.path());
        writer.setProcessEnvironment(environment);
        writer.start(QStringLiteral(TYPING_WRITER_PATH), {});
        ASSERT_TRUE(writer.waitForStarted());

        QString file;
        QString turn;
        // When each count of typed characters was reported, by this process's clock.
        QList<std::pair<qint64, qsizetype>> reported;
        QElapsedTimer clock;
        clock.start();
        qint64 killAt = -1;
        while (killAt < 0 || clock.elapsed() < killAt) {
            writer.waitForReadyRead(20);
            while (writer.canReadLine()) {
                const QString line = QString::fromUtf8(writer.readLine()).chopped(1);
                if (line.startsWith(QStringLiteral("file ")))
                    file = line.sliced(5);
                else if (line.startsWith(QStringLiteral("turn ")))
                    turn = line.sliced(5);
                else if (line.startsWith(QStringLiteral("typed ")))
                    reported.append({clock.elapsed(), line.sliced(6).toLongLong()});
            }
            if (killAt < 0 && !reported.isEmpty())
                killAt = clock.elapsed() + QRandomGenerator::global()->bounded(1500);
            ASSERT_LT(clock.elapsed(), 30000) << "the writer never typed";
        }
        ::kill(static_cast<pid_t>(writer.processId()), SIGKILL);
        ASSERT_TRUE(writer.waitForFinished());
        const qint64 killedAt = clock.elapsed();

        qsizetype surelySaved = 0;
        for (const auto &[at, count] : reported) {
            if (at <= killedAt - coalescingAndWriteMilliseconds)
                surelySaved = count;
        }
        const Result<TranscriptDocument> saved = readTranscriptDocument(file);
        if (!saved) {
            EXPECT_EQ(surelySaved, 0) << "run " << run << ": no file after " << surelySaved << " keys";
            continue;
        }
        const QString savedTurn = TranscriptBlockParser::parse(saved->body).value(1).text.toString();
        qsizetype prefix = -1;
        for (qsizetype length = typed.size(); length >= 0 && prefix < 0; --length) {
            if ((turn + typed.first(length)).trimmed() == savedTurn)
                prefix = length;
        }
        EXPECT_GE(prefix, 0) << "run " << run << ": not a prefix of the typing: " << savedTurn.toStdString();
        EXPECT_GE(prefix, surelySaved - 1) << "run " << run;
    }
}
