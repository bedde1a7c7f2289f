// Changes a catalog of 10,000 and then of 100,000 people one person at a time, as the people sheets do (a new
// person, one more before the write of the one before is over, a renamed one, two merged into one), and opens the merge sheet with its person picker, in the real window
// with a long meeting open whose 40 speakers are linked to people of the catalog, and with the person filter's list
// open: each change reaches the filters of both search screens, the Speakers inspector and the editor. Beside
// these, it times what else lists every person: finding and choosing a person in the filter's list, and the person
// menu of a linked speaker.
//
// An action holds the window for as long as the window's thread spends in one piece of its work: the call that
// makes it, or any one event it handles until the catalog's write is over and its outcome handled. Each is timed in
// the thread's own processor time, which a machine busy with other work leaves as it is, and in wall-clock time,
// which such a machine stretches. No action may hold the window for more than 50 ms of processor time at 100,000
// people; the figures at 10,000 show how the cost grows.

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
#include "views/frame/TranscriptWorkspace.h"
#include "views/widgets/PersonAssignmentMenu.h"
#include "views/widgets/PersonMergeSheet.h"
#include "workspace/ArchiveSearchController.h"
#include "workspace/PeopleController.h"
#include "workspace/RecordingWorkspaceViewModel.h"
#include "workspace/StatusAlertsController.h"
#include "workspace/TranscriptSessionController.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFrame>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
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

// The window over a catalog of `size` people, with the Speakers inspector open, and the actions timed in it.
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
        TranscriptWorkspace *workspace = window->findChild<TranscriptWorkspace *>();
        const QList<ArchivePersonFilter *> filters = window->findChildren<ArchivePersonFilter *>();
        if (!workspace || filters.isEmpty())
            return false;
        workspace->setActiveInspector(TranscriptInspector::speakers);
        filter = filters.first();
        filter->button()->click();
        runEventsFor(500);
        return filter->isPresented() && !viewModel->statusAlerts().errorMessage();
    }

    PeopleController &people() { return viewModel->peopleCatalog(); }

    bool lists(const QUuid &id) const
    {
        return std::ranges::any_of(viewModel->peopleCatalog().people(), [&](const Person &person) { return person.id == id; });
    }

    // The longest hold of the window while the action runs and until every write it caused is over and its
    // outcome handled; none when the action failed or the window shows an error.
    std::optional<Hold> held(const std::function<bool()> &action)
    {
        application.longest = {};
        const HoldTimer call;
        const bool acted = action();
        return settled(acted, call.elapsed());
    }

    // The longest of the hold given and of the events until every write is over and its outcome handled.
    std::optional<Hold> settled(bool acted, const Hold &callHold)
    {
        QFuture<void> written = viewModel->transcriptSession().typedTextWritten();
        if (!acted || !waitUntil([&] { return written.isFinished(); }, 60000) || !waitForBackgroundWork(0, 60000))
            return std::nullopt;
        // What the action left to draw and lay out.
        runEventsFor(100);
        if (viewModel->statusAlerts().errorMessage())
            return std::nullopt;
        return Hold::longer(callHold, application.longest);
    }

    std::optional<Person> createNextPerson()
    {
        const int number = static_cast<int>(added.size()) + 1;
        const std::optional<Person> created = people().createPerson(
            QStringLiteral("Added Person %1").arg(number), QStringLiteral("Organization %1").arg(number % 997));
        if (created)
            added.append(*created);
        return created;
    }

    std::optional<Hold> addPerson()
    {
        return held([&] { return createNextPerson().has_value(); });
    }

    // Adds a person while the write of the one added just before is still to come: the second addition and what
    // follows both.
    std::optional<Hold> addPersonWhileSaving()
    {
        application.longest = {};
        if (!createNextPerson())
            return std::nullopt;
        const HoldTimer call;
        const bool acted = createNextPerson().has_value();
        return settled(acted, call.elapsed());
    }

    std::optional<Hold> renamePerson()
    {
        const Person person = added.at(renamed++ % added.size());
        const std::optional<Hold> hold = held([&] {
            return people().updatePerson(person.id, QStringLiteral("Renamed Person %1").arg(renamed), person.organization);
        });
        return hold && lists(person.id) ? hold : std::nullopt;
    }

    // Merges the next two people added, keeping the first.
    std::optional<Hold> mergePeople()
    {
        if (merged + 1 >= added.size())
            return std::nullopt;
        const QUuid kept = added.at(merged).id;
        const QUuid mergedAway = added.at(merged + 1).id;
        merged += 2;
        const std::optional<Hold> hold = held([&] {
            people().mergePeople(kept, mergedAway, kept);
            return true;
        });
        return hold && lists(kept) && !lists(mergedAway) ? hold : std::nullopt;
    }

    // Opens the merge sheet for a person and its picker of the person to merge with, and closes both again.
    std::optional<Hold> openMergeSheet()
    {
        PersonMergeSheet *sheet = nullptr;
        const std::optional<Hold> opening = held([&] {
            sheet = new PersonMergeSheet(people(), people().people().at(people().people().size() / 2), window.get());
            sheet->setAttribute(Qt::WA_DeleteOnClose);
            sheet->open();
            sheet->candidatePicker()->showPopup();
            return true;
        });
        const bool offered = sheet && sheet->candidatePicker()->count() == people().people().size();
        const std::optional<Hold> closing = held([&] {
            sheet->candidatePicker()->hidePopup();
            sheet->reject();
            return true;
        });
        if (!opening || !closing || !offered)
            return std::nullopt;
        return Hold::longer(*opening, *closing);
    }

    // Types a name into the filter's find field, a key at a time, and clears it again: the longest key.
    std::optional<Hold> findInFilter()
    {
        QLineEdit *find = filter->popover()->findChild<QLineEdit *>();
        if (!find)
            return std::nullopt;
        std::optional<Hold> longest = Hold{};
        const auto key = [&](const std::function<void()> &press) {
            const std::optional<Hold> hold = held([&] {
                press();
                return true;
            });
            longest = hold && longest ? std::optional(Hold::longer(*longest, *hold)) : std::nullopt;
        };
        for (const QChar letter : QStringLiteral("ada 1"))
            key([&] { QTest::keyClick(find, letter.toLatin1()); });
        for (int left = find->text().size(); left > 0; --left)
            key([&] { QTest::keyClick(find, Qt::Key_Backspace); });
        return longest;
    }

    // Narrows the archive search to the next person added, and back to everyone.
    std::optional<Hold> filterByPerson()
    {
        const Person person = added.at(filtered++ % added.size());
        const std::optional<Hold> narrowed = held([&] {
            viewModel->archiveSearch().updateArchiveSearchPersonID(person.id);
            return true;
        });
        const std::optional<Hold> widened = held([&] {
            viewModel->archiveSearch().updateArchiveSearchPersonID(std::nullopt);
            return true;
        });
        if (!narrowed || !widened)
            return std::nullopt;
        return Hold::longer(*narrowed, *widened);
    }

    // Opens and closes the person menu of the first linked speaker in the Speakers inspector.
    std::optional<Hold> openPersonMenu()
    {
        const QList<PersonAssignmentMenu *> menus = window->findChildren<PersonAssignmentMenu *>();
        if (menus.isEmpty())
            return std::nullopt;
        QMenu *menu = menus.first()->menu();
        const std::optional<Hold> opening = held([&] {
            menu->popup(menus.first()->mapToGlobal(QPoint(0, menus.first()->height())));
            return true;
        });
        const QAbstractItemView *list = menu->findChild<QAbstractItemView *>();
        const bool offered = list && list->model()->rowCount() > people().people().size();
        const std::optional<Hold> closing = held([&] {
            menu->hide();
            return true;
        });
        if (!opening || !closing || !offered)
            return std::nullopt;
        return Hold::longer(*opening, *closing);
    }

    TimedApplication &application;
    const int size;
    QList<Person> added;
    qsizetype renamed = 0;
    qsizetype merged = 0;
    qsizetype filtered = 0;
    WorkspaceFixture fixture;
    LongUsedArchive archive;
    std::unique_ptr<RecordingWorkspaceViewModel> viewModel;
    std::unique_ptr<MainWindow> window;
    ArchivePersonFilter *filter = nullptr;
};

// One kind of action, timed `times` times at each size.
struct Action {
    const char *name;
    const char *what;
    int times;
    std::optional<Hold> (Window::*once)();
};

const Action actions[] = {
    {"add_person", "new person", addedPerSize, &Window::addPerson},
    {"add_person_while_saving", "new person while the one before is still being written", 5,
     &Window::addPersonWhileSaving},
    {"rename_person", "renamed person", 10, &Window::renamePerson},
    {"merge_people", "merge of two people", addedPerSize / 2, &Window::mergePeople},
    {"open_merge_sheet", "opening of the merge sheet and its person picker", 5, &Window::openMergeSheet},
    {"find_in_person_filter", "key typed into the person filter's find field", 2, &Window::findInFilter},
    {"filter_by_person", "choice of a person to filter the archive by", 5, &Window::filterByPerson},
    {"open_person_menu", "opening of a linked speaker's person menu", 5, &Window::openPersonMenu},
};

struct Holds {
    Samples processor;
    Samples wall;
};

Window *g_window = nullptr;
const Action *g_action = nullptr;
Holds *g_holds = nullptr;

void timeAction(benchmark::State &state)
{
    for (auto _ : state) {
        const std::optional<Hold> hold = (g_window->*g_action->once)();
        if (!hold) {
            state.SkipWithError("the action did not take, or the window showed an error");
            return;
        }
        g_holds->processor.milliseconds.push_back(hold->processorMilliseconds);
        g_holds->wall.milliseconds.push_back(hold->wallMilliseconds);
        state.SetIterationTime(hold->processorMilliseconds / 1000);
    }
}

std::optional<Holds> measure(Window &window, const Action &action)
{
    Holds holds;
    g_window = &window;
    g_action = &action;
    g_holds = &holds;
    const std::string name = std::string(action.name) + "_" + std::to_string(window.size);
    benchmark::RegisterBenchmark(name.c_str(), timeAction)
        ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(action.times);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::ClearRegisteredBenchmarks();
    g_window = nullptr;
    g_action = nullptr;
    g_holds = nullptr;
    if (reporter.failed || holds.processor.milliseconds.size() != static_cast<size_t>(action.times))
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
    bool missed = false;
    for (const int size : {10000, measuredSize}) {
        Window window(application, size);
        if (!window.open())
            return reportFailure("people_catalog", "the window could not be opened over the catalog", goal);
        for (const Action &action : actions) {
            const std::optional<Holds> holds = measure(window, action);
            if (!holds)
                return reportFailure("people_catalog", action.name, goal);
            std::printf("%d people: longest hold of the window per %s %.1f ms of processor time (mean %.1f ms), "
                        "%.1f ms on the wall clock (mean %.1f ms)\n",
                        size, action.what, longest(holds->processor), holds->processor.mean(), longest(holds->wall),
                        holds->wall.mean());
            if (size != measuredSize)
                continue;
            const bool met = longest(holds->processor) <= goalMilliseconds;
            std::printf("people_catalog %s: %.1f ms (goal: %s)%s\n", action.name, longest(holds->processor), goal,
                        met ? "" : " MISSED");
            worstAtMeasured = std::max(worstAtMeasured, longest(holds->processor));
            missed = missed || !met;
        }
    }
    benchmark::Shutdown();
    std::fflush(stdout);
    std::printf("people_catalog: %.1f ms (goal: %s)\n", worstAtMeasured, goal);
    return missed ? 1 : 0;
}
