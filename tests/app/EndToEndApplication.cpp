#include "EndToEndApplication.h"

#include "EventLoopWaiting.h"
#include "MediaFixtures.h"
#include "WhisperStandIn.h"
#include "WindowDriving.h"
#include "views/frame/DetailArea.h"
#include "views/frame/MainWindow.h"
#include "views/frame/TranscriptWorkspace.h"
#include "workspace/RecordingWorkspaceViewModel.h"
#include "workspace/RecordingsController.h"
#include "workspace/ShownTranscriptController.h"

#include <QListView>
#include <QTest>

#include <gtest/gtest.h>

EndToEndApplication::EndToEndApplication(std::chrono::milliseconds watchInterval)
{
    fixture.platformPort = platform;
    fixture.watchInterval = watchInterval;
    fixture.useWhisperStandIn();
}

QuorvaneApp &EndToEndApplication::start()
{
    m_app = fixture.makeApp();
    // The offscreen screen is narrower than a desktop's, and the window fits its first size to the screen: it
    // gets the size it opens at on a desktop, where the sidebar stays beside an open inspector.
    window().resize(MainWindow::firstWindowSize);
    m_app->showMainWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window()));
    // The window's first appearance reloads the remembered folders; the inbox waits for that.
    EXPECT_TRUE(waitUntil([&] { return !m_app->viewModel().recordings().isImporting(); }));
    return *m_app;
}

void EndToEndApplication::quit()
{
    m_app.reset();
}

MainWindow &EndToEndApplication::window() const
{
    return m_app->mainWindow();
}

QListView *EndToEndApplication::recordingList() const
{
    return waitForShown<QListView>(QStringLiteral("Recordings"));
}

void EndToEndApplication::openFromInbox(const QString &folderName) const
{
    QListView *list = recordingList();
    ASSERT_TRUE(list);
    ASSERT_TRUE(waitUntil([&] { return rowShowing(*list, folderName) >= 0; })) << folderName.toStdString();
    ASSERT_TRUE(clickRow(list, folderName));
    ASSERT_TRUE(waitUntil([&] {
        return m_app->viewModel().recordings().recording()
            && m_app->viewModel().recordings().recording()->folderName == folderName;
    })) << folderName.toStdString();
}

bool EndToEndApplication::waitForTranscriptOf(const QString &folderName, int timeoutMs) const
{
    return waitUntil(
        [&] {
            const std::optional<TranscriptDocument> &transcript = m_app->viewModel().shownTranscript().transcript();
            DetailArea *detail = window().detailArea();
            return transcript && transcript->title == folderName
                && detail->currentPane() == static_cast<QWidget *>(detail->transcriptWorkspace());
        },
        timeoutMs);
}

void EndToEndApplication::backToRecordings() const
{
    ASSERT_TRUE(clickButton(QStringLiteral("Back to Recordings")));
    ASSERT_TRUE(recordingList());
}
