// The transcript editor over the Weekly Sync transcript of four speakers: two turns that are not neighbours
// selected for speaker repair, and a turn split at the cursor into an untimed turn of its own.

#include "ScreenRegistry.h"
#include "views/frame/DetailArea.h"
#include "views/frame/MainWindow.h"
#include "views/frame/TranscriptWorkspace.h"
#include "views/transcript/StructuredTranscriptEditor.h"
#include "views/transcript/TranscriptBlockList.h"
#include "views/transcript/TranscriptBlockRow.h"
#include "views/transcript/TranscriptBlockTextView.h"

#include <QAbstractButton>
#include <QTextCursor>

namespace {

// The turn's row, scrolled to where the user would find it: at a large font only the first turns are built.
TranscriptBlockRow &turnRow(ScreenshotStage &stage, qsizetype index)
{
    TranscriptBlockList &list = *stage.window().detailArea()->transcriptWorkspace()->editor()->blockList();
    if (!list.builtRow(index)) {
        list.scrollToRow(index);
        stage.waitUntil([&] { return list.builtRow(index) != nullptr; },
                        QStringLiteral("the editor to show turn %1").arg(index));
    }
    return *list.builtRow(index);
}

QAbstractButton &buttonNamed(QWidget &parent, const QString &accessibleName)
{
    for (QAbstractButton *button : parent.findChildren<QAbstractButton *>()) {
        if (button->accessibleName() == accessibleName)
            return *button;
    }
    qFatal("no button \"%s\"", qPrintable(accessibleName));
}

const ScreenRegistration selection{{
    .name = QStringLiteral("editor-selection"),
    .stage = [](ScreenshotStage &stage) {
        stage.openRecording(QStringLiteral("Weekly Sync"));
        // As the user picks them: with each turn's selection toggle.
        for (const qsizetype turn : {1, 3}) {
            buttonNamed(turnRow(stage, turn), QStringLiteral("Select transcript block")).click();
            stage.settle();
        }
    },
}};

const ScreenRegistration split{{
    .name = QStringLiteral("editor-split"),
    .stage = [](ScreenshotStage &stage) {
        stage.openRecording(QStringLiteral("Weekly Sync"));
        // The cursor placed before the second sentence of Bob Chen's turn, then the turn's Split button.
        TranscriptBlockRow &row = turnRow(stage, 1);
        TranscriptBlockTextView &text = *row.makeTextView();
        stage.window().activateWindow();
        text.setFocus();
        QTextCursor cursor = text.textCursor();
        cursor.setPosition(static_cast<int>(text.toPlainText().indexOf(QStringLiteral("We still need"))));
        text.setTextCursor(cursor);
        stage.settle();
        QAbstractButton &splitButton = buttonNamed(row, QStringLiteral("Split Turn"));
        if (!splitButton.isEnabled())
            qFatal("the turn cannot be split at the cursor: %s", qPrintable(splitButton.toolTip()));
        splitButton.click();
    },
}};

} // namespace
