#include "AutoTranscriptionQueueSettingsPane.h"
#include "LanguageAndModelSettingsPane.h"
#include "QStringPrinting.h"
#include "RecordingInboxSettingsPane.h"
#include "SettingsWindow.h"
#include "WorkspaceTest.h"

#include <QScrollArea>
#include <QTabWidget>

namespace {

using SettingsWindowTest = WorkspaceTest;

TEST_F(SettingsWindowTest, ShowsTheLanguageAndModelThenTheInboxThenTheQueue)
{
    SettingsWindow window(*viewModel);
    QTabWidget &panes = window.panes();
    ASSERT_EQ(panes.count(), 3);
    const auto paneAt = [&](int index) { return qobject_cast<QScrollArea *>(panes.widget(index))->widget(); };
    EXPECT_EQ(panes.tabText(0), QStringLiteral("Language and Model"));
    EXPECT_TRUE(qobject_cast<LanguageAndModelSettingsPane *>(paneAt(0)));
    EXPECT_EQ(panes.tabText(1), QStringLiteral("Recording Inbox"));
    EXPECT_TRUE(qobject_cast<RecordingInboxSettingsPane *>(paneAt(1)));
    EXPECT_EQ(panes.tabText(2), QStringLiteral("Automatic Transcription Queue"));
    EXPECT_TRUE(qobject_cast<AutoTranscriptionQueueSettingsPane *>(paneAt(2)));
}

} // namespace
