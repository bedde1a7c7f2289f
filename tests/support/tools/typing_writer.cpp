// Types into a shown transcript's turn from a process of its own, for the test that kills it at random moments:
//
//   typing_writer
//
// Prints the path of the recording's transcript file and the turn's text before typing, then types the
// characters of `typedText()` one by one, two milliseconds apart, printing "typed N" after the N-th, until it
// is killed. Its private home lies below the temporary folder, which the caller chooses with TMPDIR.

#include "EditingWorkspace.h"
#include "TestEnvironment.h"
#include "TypingWriterText.h"
#include "workspace/TranscriptSessionController.h"
#include "workspace/WorkspaceControllers.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>

int main(int argc, char *argv[])
{
    if (!prepareTestEnvironment().isValid())
        return 1;
    QCoreApplication application(argc, argv);
    nameTestApplication();
    EditingWorkspace workspace;
    constexpr int typedTurn = 1;
    QString text = workspace.controllers->transcriptSession().transcriptBlocks().at(typedTurn).text.toString();
    std::printf("file %s\nturn %s\n", qPrintable(workspace.recordingTranscriptPath()), qPrintable(text));
    std::fflush(stdout);

    const QString typed = typingWriterText();
    qsizetype next = 0;
    QTimer keys;
    QObject::connect(&keys, &QTimer::timeout, [&] {
        if (next == typed.size()) {
            keys.stop();
            return;
        }
        text += typed.at(next++);
        workspace.controllers->transcriptSession().updateTranscriptBlock(typedTurn, text);
        std::printf("typed %lld\n", static_cast<long long>(next));
        std::fflush(stdout);
    });
    keys.start(2);
    return QCoreApplication::exec();
}
