#include "core/util/AtomicFile.h"
#include "core/util/Cancellation.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

namespace {

// Settings, cookies and exports are saved whole; this is the cost of one such save.
void BM_WriteFileAtomically(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.json"));
    const QByteArray data(state.range(0), 'x');
    for (auto _ : state)
        qv::writeFileAtomically(path, data);
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_WriteFileAtomically)->Arg(4 << 10)->Arg(1 << 20)->Arg(16 << 20);

// Hot loops (hashing, parsing) check their token once per block.
void BM_CancellationCheck(benchmark::State& state)
{
    qv::CancellationSource source;
    const qv::CancellationToken token = source.token();
    for (auto _ : state)
        benchmark::DoNotOptimize(token.isCancelled());
}
BENCHMARK(BM_CancellationCheck);

} // namespace
