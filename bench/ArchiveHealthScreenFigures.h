#pragma once

// The archive health screen over a large archive: its inspection, its first paint, its records replaced by
// other ones, the frames of scrolling through its records, each as the window's thread spends it, and a refresh
// that finds the same records as the window's thread lives through it.

#include "TimingSamples.h"
#include "ViewModelBenchmark.h"
#include "views/archive/ArchiveHealthListModel.h"
#include "views/archive/ArchiveHealthRecordList.h"
#include "views/archive/ArchiveHealthView.h"
#include "workspace/ArchiveHealthController.h"
#include "workspace/RecordingWorkspaceViewModel.h"
#include "workspace/ReviewController.h"

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>
#include <memory>
#include <optional>

struct ArchiveHealthScreenFigures {
    double inspectionMilliseconds = 0;
    // From building the screen over the finished inspection to its first painted frame; best of three.
    double firstPaintMilliseconds = 0;
    // Every record replaced by another (the list in reverse) and the frame painted.
    double replacedMilliseconds = 0;
    // One frame each: a wheel's steps down from the top, then jumps spread over the whole page.
    Samples scrollFrames;
    // A refresh asked for on the shown screen that finds every record as it was: the longest block of the
    // window's thread from the ask until the screen shows the outcome.
    double sameRecordsRefreshBlockMilliseconds = 0;
};

// Shown and painted, with the page's layout settled: the page takes the list's height a layout pass at a time.
inline void paintSettled(QWidget &window, ArchiveHealthView &screen)
{
    const ArchiveHealthRecordList *list = screen.recordList();
    QCoreApplication::processEvents();
    while (list->height() != list->heightForWidth(list->width()))
        QCoreApplication::processEvents();
    window.repaint();
}

// None when the inspection did not list `recordCount` records.
inline std::optional<ArchiveHealthScreenFigures> measureArchiveHealthScreen(RecordingWorkspaceViewModel &viewModel,
                                                                            qsizetype recordCount)
{
    ArchiveHealthScreenFigures figures;
    auto began = std::chrono::steady_clock::now();
    viewModel.archiveHealth().refreshInBackground();
    // The inspection's outcome wakes the wait; a time limit would make it spin instead.
    while (viewModel.archiveHealth().isRefreshing())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    figures.inspectionMilliseconds = millisecondsSince(began);
    if (viewModel.archiveHealth().snapshot().items.size() != recordCount)
        return std::nullopt;

    QWidget window;
    window.resize(1280, 800);
    window.show();
    const auto showScreen = [&] {
        auto screen = std::make_unique<ArchiveHealthView>(viewModel.archiveHealth(), viewModel.navigation(),
                                                          viewModel.platformPort(), viewModel.review(), &window);
        screen->setGeometry(window.rect());
        screen->show();
        paintSettled(window, *screen);
        return screen;
    };
    figures.firstPaintMilliseconds = std::numeric_limits<double>::max();
    for (int run = 0; run < 3; ++run) {
        began = std::chrono::steady_clock::now();
        const std::unique_ptr<ArchiveHealthView> screen = showScreen();
        figures.firstPaintMilliseconds = std::min(figures.firstPaintMilliseconds, millisecondsSince(began));
    }

    const std::unique_ptr<ArchiveHealthView> shown = showScreen();
    ArchiveHealthView &screen = *shown;
    auto *page = screen.findChild<QScrollArea *>();
    QList<ArchiveHealthItem> reversed = viewModel.archiveHealth().snapshot().items;
    std::ranges::reverse(reversed);
    began = std::chrono::steady_clock::now();
    screen.recordList()->setItems(reversed);
    paintSettled(window, screen);
    figures.replacedMilliseconds = millisecondsSince(began);

    QScrollBar *bar = page->verticalScrollBar();
    const auto frame = [&](int value) {
        const auto start = std::chrono::steady_clock::now();
        bar->setValue(value);
        QCoreApplication::processEvents();
        page->viewport()->repaint();
        figures.scrollFrames.milliseconds.push_back(millisecondsSince(start));
    };
    constexpr int wheelStep = 120;
    for (int step = 1; step <= 100; ++step)
        frame(step * wheelStep);
    constexpr int jumps = 100;
    for (int jump = 1; jump <= jumps; ++jump)
        frame(int(qint64(bar->maximum()) * jump / jumps));

    screen.recordList()->setItems(viewModel.archiveHealth().snapshot().items);
    paintSettled(window, screen);
    {
        MainThreadLateness lateness;
        viewModel.archiveHealth().refreshInBackground();
        while (viewModel.archiveHealth().isRefreshing())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        paintSettled(window, screen);
        figures.sameRecordsRefreshBlockMilliseconds = lateness.longestMilliseconds();
    }
    if (screen.recordList()->recordModel()->rowCount() != recordCount)
        return std::nullopt;
    return figures;
}
