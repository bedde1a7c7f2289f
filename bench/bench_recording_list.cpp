// Builds the recording inbox over 5,000 listed recordings and paints it once (offscreen), and compares the
// time with a natural sort of the same recordings by name, measured in the same run. The inbox works out each
// card's statuses and saved-transcript lookups when it is built and lays out the cards' heights, so its first
// paint must stay within three times the time of sorting the list: at most 3x. As in the application, the list
// is built inside a window already on screen: a new window for each run would time the memory of its
// backing store, not the list.

#include "BenchmarkRatio.h"
#include "GeneratedRecordings.h"
#include "RecordingListControllers.h"
#include "ViewModelBenchmark.h"
#include "WorkspaceFixture.h"
#include "models/NaturalSort.h"
#include "views/inbox/RecordingChoiceListModel.h"
#include "views/inbox/RecordingChoiceListView.h"
#include "workspace/RecordingImportController.h"
#include "workspace/RecordingsController.h"

#include <QApplication>
#include <QListView>
#include <QWidget>

#include <cstdio>
#include <memory>

namespace {

constexpr int recordingCount = 5000;
constexpr double goal = 3.0;

std::unique_ptr<WorkspaceFixture> g_fixture;
std::unique_ptr<RecordingWorkspaceViewModel> g_viewModel;
std::unique_ptr<QWidget> g_window;

void naturalSortOfTheRecordings(benchmark::State &state)
{
    for (auto _ : state) {
        QList<MeetingRecording> recordings = g_viewModel->recordings().recordingChoices();
        naturalSort(recordings, &MeetingRecording::folderName);
        benchmark::DoNotOptimize(recordings);
    }
}

void buildAndFirstPaint(benchmark::State &state)
{
    for (auto _ : state) {
        RecordingChoiceListView view(recordingListControllers(*g_viewModel), g_window.get());
        view.setGeometry(g_window->rect());
        view.show();
        // What the window does before its first paint: the layout requests the show posted.
        QCoreApplication::processEvents();
        g_window->repaint();
        if (view.model()->rowCount() != recordingCount || !view.listView()->isVisible()
            || !view.listView()->visualRect(view.model()->index(0)).isValid()) {
            state.SkipWithError("the list did not show every recording");
            return;
        }
    }
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));

    QTemporaryDir scratch(QDir::tempPath() + QStringLiteral("/quorvane-bench-XXXXXX"));
    if (!scratch.isValid())
        return reportFailure("recording_list", "no scratch folder", "<= 3x");
    useHomeBelow(scratch.path());
    g_fixture = std::make_unique<WorkspaceFixture>();
    g_viewModel = g_fixture->makeViewModel();
    g_viewModel->recordingImport().applyRememberedRecordings(generatedRecordings(recordingCount), false);
    if (g_viewModel->recordings().recordingChoices().size() != recordingCount)
        return reportFailure("recording_list", "the recordings were not listed", "<= 3x");
    g_window = std::make_unique<QWidget>();
    g_window->resize(1280, 800);
    g_window->show();

    benchmark::RegisterBenchmark("natural_sort", naturalSortOfTheRecordings)
        ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
    benchmark::RegisterBenchmark("build_and_first_paint", buildAndFirstPaint)
        ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::fflush(stdout);
    g_window.reset();
    g_viewModel.reset();
    g_fixture.reset();

    const auto sort = reporter.milliseconds.find("natural_sort");
    const auto list = reporter.milliseconds.find("build_and_first_paint");
    if (reporter.failed || sort == reporter.milliseconds.end() || list == reporter.milliseconds.end())
        return reportFailure("recording_list", "a benchmark did not run", "<= 3x");
    const double ratio = list->second / sort->second;
    std::printf("build and first paint of %d recordings: %.1f ms, natural sort of them: %.1f ms\n", recordingCount,
                list->second, sort->second);
    std::printf("recording_list: %.2fx (goal: <= %.0fx)\n", ratio, goal);
    return ratio <= goal ? 0 : 1;
}
