#include "ui/design/ConfidenceBar.h"
#include "ui/design/LazyRows.h"

#include <benchmark/benchmark.h>

#include <memory>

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

} // namespace
