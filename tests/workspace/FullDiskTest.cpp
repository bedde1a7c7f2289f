/*
 * Runs each change in a workspace of its own: a first edit is saved normally, then the change is
 * made under a file size limit, and the status, the reason and the bytes of the saved transcript
 * are checked. The limit plays the part of the full disk, so the reason expected is the system's
 * text for EFBIG.
 */
#include "EditingWorkspace.h"
#include "FileSizeLimit.h"
#include "QStringPrinting.h"
#include "platform/FileContents.h"
#include "workspace/StatusAlertsController.h"
#include "workspace/TranscriptSessionController.h"
#include "workspace/TranscriptSharingController.h"
#include "workspace/WorkspaceControllers.h"

#include <QTest>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

// With no room left on the disk, an edit, a speaker's new name and a share each tell the user that it failed and
// why, in place of a success; the saved transcript stays exactly as it was.
TEST(FullDisk, EveryChangeThatCannotBeStoredSaysSoWithTheReasonAndKeepsTheSavedFile)
{
    const struct {
        const char *name;
        std::function<void(WorkspaceControllers &)> change;
        QString failure;
    } changes[] = {
        {"edit",
         [](WorkspaceControllers &model) {
             model.transcriptSession().updateTranscriptBody(QStringLiteral("[00:00] Speaker 1\nShort."));
         },
         QStringLiteral("Save failed")},
        {"speaker name",
         [](WorkspaceControllers &model) {
             model.transcriptSession().updateSpeakerName(QStringLiteral("Speaker 1"), QStringLiteral("Ana"));
         },
         QStringLiteral("Save failed")},
        {"share", [](WorkspaceControllers &model) { model.sharing().share(TranscriptExportFormat::markdown); },
         QStringLiteral("Share failed")},
    };
    for (const auto &test : changes) {
        SCOPED_TRACE(test.name);
        EditingWorkspace workspace;
        // Saved while there is still room, so that there is a file on disk for the failed change
        // to spare.
        workspace.controllers->transcriptSession().updateTranscriptBody(EditingWorkspace::defaultBody
                                                                      + QStringLiteral(" Saved."));
        QTRY_COMPARE_WITH_TIMEOUT(workspace.controllers->statusAlerts().statusText(),
                                  QStringLiteral("Edits saved locally"), 10'000);
        const QByteArray saved = readFileContents(workspace.recordingTranscriptPath()).value();
        workspace.tick();
        {
            // Lifted at the end of this block, so the wait for the failure stays inside it;
            // otherwise the write could come late and succeed.
            const FileSizeLimit full(16);
            test.change(*workspace.controllers);
            QTRY_COMPARE_WITH_TIMEOUT(workspace.controllers->statusAlerts().statusText(), test.failure, 10'000);
        }
        // Fatal, because the next check dereferences the message.
        ASSERT_TRUE(workspace.controllers->statusAlerts().errorMessage());
        // The text is taken from strerror, so the check holds in whatever language the system
        // reports errors.
        EXPECT_TRUE(
            workspace.controllers->statusAlerts().errorMessage()->contains(QString::fromLocal8Bit(std::strerror(EFBIG))))
            << workspace.controllers->statusAlerts().errorMessage()->toStdString();
        EXPECT_EQ(readFileContents(workspace.recordingTranscriptPath()).value(), saved);
    }
}
