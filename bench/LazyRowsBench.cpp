#include "ui/design/ConfidenceBar.h"
#include "ui/design/LazyRows.h"

#include "BenchClock.h"

#include <benchmark/benchmark.h>

#include <memory>

#include <QCoreApplication>
#include <QLabel>
#include <QScrollArea>

namespace {

// A list of alike rows as long as the longest lists a grown reply gives (the dossier's dominant
// states, a plan of thousands of steps), asked for its height at widths in turn as nested layouts
// and a scroll area with its bar and without ask during one resize. Each iteration is a list just
// made, so every width is new to it.
void BM_AlikeRowsHeightAtWidthsInTurn(benchmark::State& state)
{
    const auto rows = size_t(state.range(0));
    const int widths[] = {640, 624, 640, 624, 480};
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<qv::VitrelUI::LazyRows> grid(qv::VitrelUI::LazyRows::alike(
            rows, qv::VitrelUI::LazyRows::Columns {190, 12}, 12, [](size_t index) -> QWidget* {
                return new qv::VitrelUI::ConfidenceBar(double(index % 100) / 100, QStringLiteral("State"));
            }));
        state.ResumeTiming();
        for (const int width : widths)
            benchmark::DoNotOptimize(grid->heightForWidth(width));
    }
    state.SetItemsProcessed(state.iterations() * int64_t(rows));
}
BENCHMARK(BM_AlikeRowsHeightAtWidthsInTurn)->Arg(16000)->Unit(benchmark::kMillisecond);

// A list of 300 rows of wrapped text in a scroll area of 400 x 300 on screen, from its showing until
// it has made what it makes by itself: given its rows before it is shown (0), or shown empty and
// given them then (1), as a list that fills when its reply arrives; 2 and 3 the same of a list of
// alike rows. The window thread's CPU time; the counters are how many rows were made and how many
// times a made row was measured.
void BM_LazyRowsShownThenFilled(benchmark::State& state)
{
    const bool emptyFirst = state.range(0) % 2 == 1;
    const bool alike = state.range(0) >= 2;
    // A paragraph that wraps, as a row of text does: measuring it lays its text out.
    const auto make = [](size_t index) -> QWidget* {
        auto* label = new QLabel(
            QStringLiteral("A paragraph of a row, long enough to wrap. ").repeated(6) + QString::number(index));
        label->setWordWrap(true);
        return label;
    };
    int made = 0;
    int measured = 0;
    for (auto _ : state) {
        const double before = qv::bench::threadCpuMs();
        QScrollArea area;
        area.setWidgetResizable(true);
        const size_t count = emptyFirst ? 0 : 300;
        auto* rows = alike ? qv::VitrelUI::LazyRows::alike(count, 12, make)
                           : new qv::VitrelUI::LazyRows(count, 12, make, [](size_t, int) { return 40; });
        area.setWidget(rows);
        area.resize(400, 300);
        area.show();
        QCoreApplication::processEvents();
        if (emptyFirst)
            rows->append(300);
        for (int turn = 0; turn < 100 && (turn < 3 || rows->isMaking()); ++turn)
            QCoreApplication::processEvents();
        made = rows->builtCount();
        measured = rows->measuredCount();
        state.SetIterationTime((qv::bench::threadCpuMs() - before) / 1000.0);
    }
    state.counters["made"] = made;
    state.counters["measured"] = measured;
}
BENCHMARK(BM_LazyRowsShownThenFilled)->DenseRange(0, 3)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
