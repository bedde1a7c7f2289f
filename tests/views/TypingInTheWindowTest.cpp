#include "EventLoopWaiting.h"
#include "LongUsedArchive.h"
#include "MainWindow.h"
#include "PostedKeys.h"
#include "QStringPrinting.h"
#include "ShownTranscriptTestAccess.h"
#include "StructuredTranscriptEditor.h"
#include "TranscriptBlockList.h"
#include "TranscriptBlockTextView.h"
#include "WorkspaceFixture.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

constexpr qsizetype typedTurn = LongUsedArchive::turnCount / 2;

// What a person types: words, blanks (some doubled), commas and full stops.
QString typedText(int length)
{
    const QString phrase = QStringLiteral(" one two  three, four five. six");
    QString typed;
    while (typed.size() < length)
        typed += phrase;
    return typed.first(length);
}

} // namespace

// The real window over the real stores, a long meeting in a large archive: keys arrive in bursts, faster than
// each is handled, and none is lost or lands elsewhere.
TEST(TypingInTheWindow, BurstsOfKeysAreShownAndSavedAsTyped)
{
    WorkspaceFixture fixture;
    LongUsedArchive archive;
    ASSERT_TRUE(archive.write(fixture, 2000));
    const std::unique_ptr<RecordingWorkspaceViewModel> viewModel = fixture.makeViewModel();
    MainWindow window(*viewModel);
    window.resize(1280, 800);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    ShownTranscriptTestAccess::show(*viewModel, archive.recording, archive.transcript);

    StructuredTranscriptEditor *editor = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        editor = window.findChild<StructuredTranscriptEditor *>();
        return editor && editor->isVisible() && editor->blockList()->rows().size() == LongUsedArchive::turnCount;
    }));
    editor->blockList()->scrollToRow(typedTurn);
    ASSERT_TRUE(waitUntil([&] { return editor->blockList()->builtRow(typedTurn) != nullptr; }));
    TranscriptBlockTextView *text = editor->blockList()->builtRow(typedTurn)->makeTextView(Qt::MouseFocusReason);
    text->moveCursor(QTextCursor::End);
    ASSERT_TRUE(text->hasFocus());
    const QString before = text->text();
    const QList<TranscriptBlock> blocksBefore = viewModel->transcriptBlocks();

    const QString typed = typedText(2000);
    for (qsizetype start = 0; start < typed.size(); start += 40) {
        postKeys(text, typed.sliced(start, std::min<qsizetype>(40, typed.size() - start)));
        QCoreApplication::processEvents();
    }
    ASSERT_TRUE(waitUntil([&] { return text->text() == before + typed; }))
        << "shown: " << text->text().sliced(before.size()).toStdString();

    // Only the typed turn changed, and the file holds it as typed, but for the blank the format trims at the end.
    ASSERT_TRUE(waitUntil([&] { return viewModel->statusText() == QStringLiteral("Edits saved locally"); }));
    viewModel->finishTypedTextSaving();
    const Result<std::optional<TranscriptDocument>> saved = viewModel->store().load(archive.recording);
    ASSERT_TRUE(saved && *saved);
    const QList<TranscriptBlock> savedBlocks = TranscriptBlockParser::parse((*saved)->body);
    ASSERT_EQ(savedBlocks.size(), LongUsedArchive::turnCount);
    for (qsizetype index = 0; index < savedBlocks.size(); ++index) {
        const QString expected = index == typedTurn ? (before + typed).trimmed()
                                                    : TranscriptBlockParser::parse(archive.transcript.body).at(index).text;
        ASSERT_EQ(savedBlocks.at(index).text, expected) << "turn " << index;
    }
    EXPECT_EQ(viewModel->transcriptBlocks().at(typedTurn - 1), blocksBefore.at(typedTurn - 1));
    EXPECT_EQ(viewModel->transcriptBlocks().at(typedTurn + 1), blocksBefore.at(typedTurn + 1));
}
