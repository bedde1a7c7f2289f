// Adds people one at a time, as the New Person sheet does, to a catalog of 10,000 and then of 100,000 people, in
// the real window with a long meeting open whose 40 speakers are linked to people of the catalog, and with the
// person filter's list open: each new person reaches the filters of both search screens, the Speakers inspector
// and the editor. A person holds the window for as long as the window's thread spends in one piece of its work:
// the call that adds the person, or any one event it handles until the catalog's write is over and its outcome
// handled. Each is timed in the thread's own processor time, which a machine busy with other work leaves as it
// is, and in wall-clock time, which such a machine stretches. No new person may hold the window for more than
// 50 ms of processor time at 100,000 people; the figures at 10,000 show how the cost grows.

#include "BackgroundWorkWaiting.h"
#include "BenchmarkRatio.h"
#include "EventLoopWaiting.h"
#include "LongUsedArchive.h"
#include "ShownTranscriptTestAccess.h"
#include "TimingSamples.h"
#include "WidgetBenchmark.h"
#include "WorkspaceFixture.h"
#include "services/PersonStore.h"
#include "views/archive/ArchivePersonFilter.h"
#include "views/frame/MainWindow.h"
#include "workspace/PeopleController.h"
#include "workspace/RecordingWorkspaceViewModel.h"
#include "workspace/StatusAlertsController.h"
#include "workspace/TranscriptSessionController.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFrame>
#include <QPushButton>
#include <QStandardPaths>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>

namespace {

constexpr double goalMilliseconds = 50;
constexpr int measuredSize = 100000;
constexpr int addedPerSize = 20;

double threadProcessorMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}

// How long one piece of the window thread's work took, in the thread's processor time and on the wall clock.
struct Hold {
    double processorMilliseconds = 0;
    double wallMilliseconds = 0;

    static Hold longer(const Hold &first, const Hold &second)
    {
        return {std::max(first.processorMilliseconds, second.processorMilliseconds),
                std::max(first.wallMilliseconds, second.wallMilliseconds)};
    }
};

class HoldTimer {
public:
    Hold elapsed() const
    {
        return {threadProcessorMilliseconds() - m_processorStart, static_cast<double>(m_wall.nsecsElapsed()) / 1e6};
    }

private:
    double m_processorStart = threadProcessorMilliseconds();
    QElapsedTimer m_wall = [] {
        QElapsedTimer wall;
        wall.start();
        return wall;
    }();
};

// Times each event the window's thread handles, from its outermost dispatch to its end: meanwhile the window
// answers nothing else. The waits between events are the event loop's own and count for nothing.
class TimedApplication final : public QApplication {
public:
    using QApplication::QApplication;

    bool notify(QObject *receiver, QEvent *event) override
    {
        if (m_depth > 0)
            return QApplication::notify(receiver, event);
        ++m_depth;
        const HoldTimer timer;
        const bool handled = QApplication::notify(receiver, event);
        const Hold took = timer.elapsed();
        longest = Hold::longer(longest, took);
        --m_depth;
        return handled;
    }

    Hold longest;

private:
    int m_depth = 0;
};

// Names as a catalog of years gathers them: many given and family names, most people with an organization.
bool addGeneratedPeople(const QString &archive, int count, const QDateTime &now)
{
    static const QStringList given{QStringLiteral("Ada"),    QStringLiteral("Björn"), QStringLiteral("Chloé"),
                                   QStringLiteral("Dmitri"), QStringLiteral("Eun-ji"), QStringLiteral("Farah"),
                                   QStringLiteral("Gustav"), QStringLiteral("Hiro"),  QStringLiteral("Inès"),
                                   QStringLiteral("Jonas"),  QStringLiteral("Kwame"), QStringLiteral("Léa")};
    static const QStringList family{QStringLiteral("Abara"),  QStringLiteral("Berg"),   QStringLiteral("Castillo"),
                                    QStringLiteral("Dubois"), QStringLiteral("Eriksen"), QStringLiteral("Fujita"),
                                    QStringLiteral("García"), QStringLiteral("Haddad"), QStringLiteral("Ivanova")};
    PersonStore store(archive);
    const Result<PersonCatalog> written = store.change([&](PersonCatalog &catalog) -> VoidResult {
        catalog.people.reserve(catalog.people.size() + count);
        for (int number = 0; number < count; ++number) {
            const QString name = given.at(number % given.size()) + QLatin1Char(' ')
                + family.at((number / given.size()) % family.size()) + QLatin1Char(' ') + QString::number(number);
            const std::optional<QString> organization = number % 5 == 0
                ? std::nullopt
                : std::optional(QStringLiteral("Organization %1").arg(number % 997));
            catalog.people.append(Person{.id = QUuid::createUuid(), .name = name, .organization = organization,
                                         .createdAt = now, .updatedAt = now, .mergedIntoID = std::nullopt});
        }
        return {};
    });
    return written.has_value();
}

// The window over a catalog of `size` people; each run of the benchmark adds one person to it.
struct Window {
    Window(TimedApplication &application, int size)
        : application(application)
        , size(size)
    {
    }

    bool open()
    {
        if (!archive.write(fixture, 10) || !addGeneratedPeople(fixture.archive, size - LongUsedArchive::peopleCount, fixture.now))
            return false;
        viewModel = fixture.makeViewModel();
        window = std::make_unique<MainWindow>(*viewModel);
        window->resize(1280, 800);
        window->show();
        ShownTranscriptTestAccess::show(*viewModel, archive.recording, archive.transcript);
        // The catalog is read on a worker at the start: the people come after it, as a person's do.
        if (!waitUntil([this] { return viewModel->peopleCatalog().people().size() >= size; }, 120000)
            || !waitForBackgroundWork(0, 120000))
            return false;
        const QList<ArchivePersonFilter *> filters = window->findChildren<ArchivePersonFilter *>();
        if (filters.isEmpty())
            return false;
        filters.first()->button()->click();
        runEventsFor(500);
        return filters.first()->isPresented() && !viewModel->statusAlerts().errorMessage();
    }

    // The longest hold of the window while one person is added and written; none when it failed.
    std::optional<Hold> addPerson()
    {
        ++added;
        const HoldTimer call;
        const std::optional<Person> created = viewModel->peopleCatalog().createPerson(
            QStringLiteral("Added Person %1").arg(added), QStringLiteral("Organization %1").arg(added % 997));
        const Hold callHold = call.elapsed();
        application.longest = {};
        QFuture<void> written = viewModel->transcriptSession().typedTextWritten();
        if (!created || !waitUntil([&] { return written.isFinished(); }, 60000) || !waitForBackgroundWork(0, 60000))
            return std::nullopt;
        const bool listed = std::ranges::any_of(viewModel->peopleCatalog().people(),
                                                [&](const Person &person) { return person.id == created->id; });
        if (!listed || viewModel->statusAlerts().errorMessage())
            return std::nullopt;
        return Hold::longer(callHold, application.longest);
    }

    TimedApplication &application;
    const int size;
    int added = 0;
    WorkspaceFixture fixture;
    LongUsedArchive archive;
    std::unique_ptr<RecordingWorkspaceViewModel> viewModel;
    std::unique_ptr<MainWindow> window;
};

struct Holds {
    Samples processor;
    Samples wall;
};

Window *g_window = nullptr;
Holds *g_holds = nullptr;

void addPeople(benchmark::State &state)
{
    for (auto _ : state) {
        const std::optional<Hold> hold = g_window->addPerson();
        if (!hold) {
            state.SkipWithError("a person was not added, listed or written");
            return;
        }
        g_holds->processor.milliseconds.push_back(hold->processorMilliseconds);
        g_holds->wall.milliseconds.push_back(hold->wallMilliseconds);
        state.SetIterationTime(hold->processorMilliseconds / 1000);
    }
}

std::optional<Holds> measure(TimedApplication &application, int size)
{
    Window window(application, size);
    if (!window.open())
        return std::nullopt;
    Holds holds;
    g_window = &window;
    g_holds = &holds;
    const std::string name = "add_person_to_" + std::to_string(size);
    benchmark::RegisterBenchmark(name.c_str(), addPeople)
        ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(addedPerSize);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::ClearRegisteredBenchmarks();
    g_window = nullptr;
    g_holds = nullptr;
    if (reporter.failed || holds.processor.milliseconds.size() != addedPerSize)
        return std::nullopt;
    return holds;
}

double longest(const Samples &samples)
{
    return *std::ranges::max_element(samples.milliseconds);
}

} // namespace

int main(int argc, char *argv[])
{
    prepareWidgetBenchmark();
    TimedApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Below the fixture's private home, never in the user's own folders.
    QStandardPaths::setTestModeEnabled(true);

    const char *const goal = "<= 50 ms of the window thread's processor time at 100,000 people";
    double worstAtMeasured = 0;
    for (const int size : {10000, measuredSize}) {
        const std::optional<Holds> holds = measure(application, size);
        if (!holds)
            return reportFailure("people_catalog", "a person could not be added", goal);
        std::printf("%d people: longest hold of the window per new person %.1f ms of processor time (mean %.1f ms), "
                    "%.1f ms on the wall clock (mean %.1f ms)\n",
                    size, longest(holds->processor), holds->processor.mean(), longest(holds->wall), holds->wall.mean());
        if (size == measuredSize)
            worstAtMeasured = longest(holds->processor);
    }
    benchmark::Shutdown();
    std::fflush(stdout);
    std::printf("people_catalog: %.1f ms (goal: %s)\n", worstAtMeasured, goal);
    return worstAtMeasured <= goalMilliseconds ? 0 : 1;
}
