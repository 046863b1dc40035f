// The report chat with many turns behind it: opening the Chat tab on a chat of 20 and of 2,000 turns
// (the panel made, shown in its scroll area and painted), in a window of its own or in one that stays
// open, and one more question asked at the end of such a chat, from the question sent to its answer
// shown, and one more asked in a chat grown to 2,000 turns with its panel open. The turns are asked of
// the stand-in once, before the runs; window_cpu_ms is the window
// thread's own CPU time for a run, page_faults the pages it had to be given. The runs allocate in room
// kept for them low in the heap (HeapRoom), so that they measure the chat's work, not where glibc
// placed it.

#include "BenchClock.h"
#include "RunTask.h"
#include "StandInService.h"

#include "core/api/QuorvelAPI.h"
#include "core/insights/ReportChatModel.h"
#include "ui/design/LazyGrid.h"
#include "ui/reading/ReportChatPanel.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include <sys/resource.h>

#include <QApplication>
#include <QImage>
#include <QScrollArea>
#include <QScrollBar>

namespace {

using namespace qv;

// A stand-in that answers every question from the measured route, and a chat with it.
struct Chat
{
    test::StandInService service;
    std::unique_ptr<QuorvelAPI> client;
    std::unique_ptr<ReportChatModel> model;

    explicit Chat(int turns)
    {
        service.on("GET", QStringLiteral("/csrf-token"), test::StandInReply::json(200, R"({"csrfToken":"t"})"));
        service.on("POST", QStringLiteral("/quorvel/job/bench/ask"),
            test::StandInReply::json(200,
                R"({"status":"answered","claims":[{"text":"You reply in four minutes on most evenings, )"
                R"(they in nine.","citations":[{"summary":"Reply time"}]}]})"));
        client = std::make_unique<QuorvelAPI>(service.baseUrl());
        model = std::make_unique<ReportChatModel>(ReportInsightsAPI(*client));
        while (model->turns().size() < turns)
            ask();
    }

    void ask()
    {
        const QString question = QStringLiteral("How fast did we reply in week %1?").arg(model->turns().size() / 2);
        test::runTask(model->ask(question, QStringLiteral("bench")));
    }
};

// One chat per length for the whole run: asking 1,000 questions of the stand-in takes a while.
Chat& chatOf(int turns)
{
    static std::map<int, std::unique_ptr<Chat>> chats;
    std::unique_ptr<Chat>& chat = chats[turns];
    if (!chat)
        chat = std::make_unique<Chat>(turns);
    return *chat;
}

// The pages the calling thread has been given so far (minor page faults).
double pageFaults()
{
    rusage usage {};
    getrusage(RUSAGE_THREAD, &usage);
    return double(usage.ru_minflt);
}

// Room low in the heap for what a run allocates, under a block held while it lives, for benchmarks
// whose runs each make and free a window's images (its backing store and a grab, some 3 MB each).
// glibc hands the top of its heap back to the system once the free space there passes a threshold
// (twice the largest block it has seen come and go, here the images), and whether a run's freed images
// reach the top depends only on where small blocks landed and in what order they went: small blocks
// freed into glibc's per-thread caches and fast bins are not merged with the top, so a few of them
// left above the images keep the heap from being trimmed. Whether a panel leaves some there is chance,
// and one that does not gives the images back on every run and has some 1,500 pages faulted in again
// on the next, which takes longer than the panel's own work. With the room, the images and the rest
// of a run come and go below the held block, whatever the panel, and the heap is never trimmed under
// a run; glibc's own settings stay as they are, so later benchmarks run as they would have.
class HeapRoom
{
public:
    HeapRoom()
    {
        // Blocks small enough to come from the heap whatever glibc's threshold for mapping a block of
        // its own; the highest stays, and the others go back as one free stretch below it.
        constexpr size_t block = size_t(64) << 10;
        std::vector<void*> blocks((size_t(32) << 20) / block);
        for (void*& allocated : blocks)
            allocated = std::malloc(block);
        const auto highest = std::max_element(blocks.begin(), blocks.end(), std::less<>());
        held_ = *highest;
        *highest = nullptr;
        for (void* allocated : blocks)
            std::free(allocated);
    }
    ~HeapRoom() { std::free(held_); }
    HeapRoom(const HeapRoom&) = delete;
    HeapRoom& operator=(const HeapRoom&) = delete;

private:
    void* held_ = nullptr;
};

// The chat tab's panel in a scroll area of the report window's size, shown and laid out.
std::unique_ptr<QScrollArea> open(ReportChatModel& model)
{
    auto scroll = std::make_unique<QScrollArea>();
    scroll->setWidgetResizable(true);
    scroll->resize(1000, 760);
    scroll->setWidget(new ReportChatPanel(model, QStringLiteral("bench"), 780));
    scroll->show();
    for (int i = 0; i < 4; ++i)
        QApplication::processEvents();
    return scroll;
}

void BM_ChatTabOpened(benchmark::State& state)
{
    Chat& chat = chatOf(int(state.range(0)));
    const HeapRoom room;
    double cpu = 0;
    const double faults = pageFaults();
    for (auto _ : state) {
        const double before = qv::bench::threadCpuMs();
        const std::unique_ptr<QScrollArea> scroll = open(*chat.model);
        const QImage screen = scroll->grab().toImage();
        benchmark::DoNotOptimize(screen.constBits());
        cpu += qv::bench::threadCpuMs() - before;
    }
    state.counters["window_cpu_ms"] = cpu / double(state.iterations());
    state.counters["page_faults"] = (pageFaults() - faults) / double(state.iterations());
    state.counters["turns"] = double(chat.model->turns().size());
}
BENCHMARK(BM_ChatTabOpened)->Arg(20)->Arg(2'000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The Chat tab opened in a report window that stays open: the scroll area is made and shown once, and
// each run makes the panel in it, shows and paints it, and lets it go. What a run costs is then the
// panel's own, not a new window's.
void BM_ChatTabOpenedInWindow(benchmark::State& state)
{
    Chat& chat = chatOf(int(state.range(0)));
    const HeapRoom room;
    QScrollArea scroll;
    scroll.setWidgetResizable(true);
    scroll.resize(1000, 760);
    scroll.show();
    for (int i = 0; i < 4; ++i)
        QApplication::processEvents();
    double cpu = 0;
    const double faults = pageFaults();
    for (auto _ : state) {
        const double before = qv::bench::threadCpuMs();
        scroll.setWidget(new ReportChatPanel(*chat.model, QStringLiteral("bench"), 780));
        for (int i = 0; i < 4; ++i)
            QApplication::processEvents();
        const QImage screen = scroll.grab().toImage();
        benchmark::DoNotOptimize(screen.constBits());
        delete scroll.takeWidget();
        cpu += qv::bench::threadCpuMs() - before;
    }
    state.counters["window_cpu_ms"] = cpu / double(state.iterations());
    state.counters["page_faults"] = (pageFaults() - faults) / double(state.iterations());
}
BENCHMARK(BM_ChatTabOpenedInWindow)->Arg(20)->Arg(2'000)->Unit(benchmark::kMillisecond)->UseRealTime();

// Each run asks one more question at the end of the chat, where the composer is (the chat grows by
// two turns a run).
void BM_ChatQuestionAsked(benchmark::State& state)
{
    Chat& chat = chatOf(int(state.range(0)));
    const HeapRoom room;
    const std::unique_ptr<QScrollArea> scroll = open(*chat.model);
    QScrollBar* bar = scroll->verticalScrollBar();
    for (int i = 0; i < 100 && bar->value() < bar->maximum(); ++i) {
        bar->setValue(bar->maximum());
        for (int j = 0; j < 4; ++j)
            QApplication::processEvents();
    }
    double cpu = 0;
    for (auto _ : state) {
        const double before = qv::bench::threadCpuMs();
        chat.ask();
        for (int i = 0; i < 4; ++i)
            QApplication::processEvents();
        bar->setValue(bar->maximum());
        const QImage screen = scroll->grab().toImage();
        benchmark::DoNotOptimize(screen.constBits());
        cpu += qv::bench::threadCpuMs() - before;
    }
    state.counters["window_cpu_ms"] = cpu / double(state.iterations());
}
BENCHMARK(BM_ChatQuestionAsked)->Arg(20)->Arg(2'000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

// A chat grown to a length a question at a time with its panel open, the reader following its end
// and each answer painted; each run asks one more question there. grow_window_cpu_s is the window
// thread's CPU time for the whole growth, made_turns the turn views the panel holds at the end.
void BM_ChatQuestionAskedInAChatGrownOpen(benchmark::State& state)
{
    Chat chat(0);
    const HeapRoom room;
    const std::unique_ptr<QScrollArea> scroll = open(*chat.model);
    QScrollBar* bar = scroll->verticalScrollBar();
    const auto askAtTheEnd = [&] {
        chat.ask();
        for (int i = 0; i < 4; ++i)
            QApplication::processEvents();
        bar->setValue(bar->maximum());
        QApplication::processEvents();
        const QImage screen = scroll->grab().toImage();
        benchmark::DoNotOptimize(screen.constBits());
    };
    const double grown = qv::bench::threadCpuMs();
    while (chat.model->turns().size() < state.range(0))
        askAtTheEnd();
    const double growCpu = qv::bench::threadCpuMs() - grown;
    double cpu = 0;
    for (auto _ : state) {
        const double before = qv::bench::threadCpuMs();
        askAtTheEnd();
        cpu += qv::bench::threadCpuMs() - before;
    }
    state.counters["window_cpu_ms"] = cpu / double(state.iterations());
    state.counters["grow_window_cpu_s"] = growCpu / 1000.0;
    const auto* turns = scroll->widget()->findChild<VitrelUI::LazyGrid*>(QStringLiteral("turns"));
    state.counters["made_turns"] = turns ? double(turns->builtCount()) : -1;
}
BENCHMARK(BM_ChatQuestionAskedInAChatGrownOpen)
    ->Arg(2'000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(20);

} // namespace
