// Rows made one by one after their window is built (a lazy list scrolled through), each put in the Tab
// chain after the row above it, on a page that already holds many other controls. The former placing
// walked the window's whole chain twice for every row; the present one stops once it has met the
// row's own controls. Both run here on the same page.

#include "ui/design/FocusMark.h"

#include <memory>

#include <benchmark/benchmark.h>

#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

namespace {

using namespace qv;

// The placing as it was: every control of `after`, then of `part`, found by walking the whole chain.
void placeWalkingTheWholeChain(QWidget* after, QWidget* part)
{
    QWidget* last = after;
    for (QWidget* next = after->nextInFocusChain(); next && next != after; next = next->nextInFocusChain())
        if ((next->focusPolicy() & Qt::TabFocus) && after->isAncestorOf(next) && !part->isAncestorOf(next))
            last = next;
    after = last;
    QList<QWidget*> controls;
    for (QWidget* next = part->nextInFocusChain(); next && next != part; next = next->nextInFocusChain())
        if (part->isAncestorOf(next) && (next->focusPolicy() & Qt::TabFocus) && !controls.contains(next))
            controls << next;
    if (controls.isEmpty())
        return;
    const Qt::FocusPolicy policy = after->focusPolicy();
    const bool lends = policy == Qt::NoFocus && !after->focusProxy();
    if (lends)
        after->setFocusPolicy(Qt::TabFocus);
    QWidget::setTabOrder(after, controls.first());
    if (lends)
        after->setFocusPolicy(policy);
    for (qsizetype i = 1; i < controls.size(); ++i)
        QWidget::setTabOrder(controls.at(i - 1), controls.at(i));
}

void placeRows(benchmark::State& state, bool wholeChain)
{
    const int rows = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto window = std::make_unique<QWidget>();
        auto* column = new QVBoxLayout(window.get());
        for (int i = 0; i < 300; ++i)
            column->addWidget(new QPushButton(QStringLiteral("Page control")));
        auto* list = new QWidget;
        column->addWidget(list);
        state.ResumeTiming();
        QWidget* above = list;
        for (int i = 0; i < rows; ++i) {
            auto* row = new QWidget(list);
            new QPushButton(QStringLiteral("Open"), row);
            new QPushButton(QStringLiteral("Copy"), row);
            if (wholeChain)
                placeWalkingTheWholeChain(above, row);
            else
                VitrelUI::FocusMark::placeInChain(above, row);
            above = row;
        }
        benchmark::DoNotOptimize(above);
        state.PauseTiming();
        window.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * rows);
}

void BM_RowsPlacedWalkingTheWholeChain(benchmark::State& state)
{
    placeRows(state, true);
}
BENCHMARK(BM_RowsPlacedWalkingTheWholeChain)->Arg(250)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_RowsPlacedInChain(benchmark::State& state)
{
    placeRows(state, false);
}
BENCHMARK(BM_RowsPlacedInChain)->Arg(250)->Arg(2000)->Unit(benchmark::kMillisecond);

} // namespace
