// A long streamed reply read through QuorvelAPI::streamText from the stand-in over loopback: what the
// window's thread pays while the body is cut into text. A deep analysis of 15 MB without a space
// (handed over in joined pieces) and 4 MB of words handed over a chunk a word. window_cpu_ms is the
// benchmark thread's own CPU time, the window's thread in the app; longest_busy_ms the longest
// stretch a 1 ms timer on that thread went unserved.
//
// Beside them, a batch of 4 KiB (the longest cut where it arrives) cut in place and handed to the pool
// and back: the price of the hand-over, which is why a short batch stays on the calling thread.

#include "BenchClock.h"
#include "RunTask.h"
#include "StandInService.h"

#include "core/api/QuorvelAPI.h"
#include "core/api/TextChunker.h"

#include <benchmark/benchmark.h>

#include <ctime>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

namespace {

using namespace qv;

// The longest batch cut where it arrives.
constexpr qsizetype inPlaceBytes = 4096;

// `bytes` of text in pieces of 64 KiB as the service writes them: one run without a space, or words.
QList<QByteArray> body(qsizetype bytes, bool words)
{
    QByteArray piece(64 * 1024, 'x');
    if (words) {
        for (qsizetype at = 5; at < piece.size(); at += 6)
            piece[at] = ' ';
    }
    return QList<QByteArray>(bytes / piece.size(), piece);
}

QCoro::Task<void> read(QCoro::AsyncGenerator<QStringList> stream, qsizetype& characters, qsizetype& pieces)
{
    for (auto it = co_await stream.begin(); it != stream.end(); co_await ++it) {
        for (const QString& piece : *it) {
            characters += piece.size();
            ++pieces;
        }
    }
}

void streamed(benchmark::State& state, qsizetype bytes, bool words)
{
    test::StandInService service;
    service.on("GET", QStringLiteral("/stream"), test::StandInReply::stream(body(bytes, words), {}, "text/plain"));
    QuorvelAPI api(service.baseUrl());
    const QuorvelAPI::StreamBatch batch = words ? QuorvelAPI::StreamBatch::chunks : QuorvelAPI::StreamBatch::joined;
    qv::bench::WindowThreadCost cost;
    qsizetype characters = 0;
    qsizetype pieces = 0;
    for (auto _ : state) {
        characters = 0;
        pieces = 0;
        const qv::bench::WindowThreadCost::Run run(cost);
        Endpoint endpoint {.path = QStringLiteral("stream")};
        test::runTask(read(api.streamText(endpoint, TextChunker::defaultFlushBytes, {}, batch), characters, pieces));
    }
    cost.report(state);
    state.counters["characters"] = double(characters);
    state.counters["pieces"] = double(pieces);
}

void BM_StreamTextOneRun15MB(benchmark::State& state)
{
    streamed(state, 15 << 20, false);
}
BENCHMARK(BM_StreamTextOneRun15MB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_StreamTextWords4MB(benchmark::State& state)
{
    streamed(state, 4 << 20, true);
}
BENCHMARK(BM_StreamTextWords4MB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

QByteArray shortBatch()
{
    QByteArray batch;
    while (batch.size() < inPlaceBytes)
        batch += "a few words of a line\n";
    return batch.left(inPlaceBytes);
}

// A batch of 4 KiB of words cut where it arrived.
void BM_StreamTextShortBatch_InPlace(benchmark::State& state)
{
    const QByteArray batch = shortBatch();
    qsizetype cut = 0;
    for (auto _ : state) {
        TextChunker chunker;
        cut += chunker.feed(batch).size();
    }
    benchmark::DoNotOptimize(cut);
}
BENCHMARK(BM_StreamTextShortBatch_InPlace)->Unit(benchmark::kMicrosecond)->UseRealTime();

QCoro::Task<void> cutOnPool(const QByteArray& batch, QStringList& out, QEventLoop& loop)
{
    auto work = [batch] {
        TextChunker chunker;
        return chunker.feed(batch);
    };
    out = co_await QuorvelAPI::offThread<QStringList>(std::move(work));
    loop.quit();
}

// The same batch handed to the pool and back, with the turn of the event loop that brings it.
void BM_StreamTextShortBatch_HandedToThePool(benchmark::State& state)
{
    const QByteArray batch = shortBatch();
    qsizetype cut = 0;
    for (auto _ : state) {
        QEventLoop loop;
        QStringList out;
        QCoro::Task<void> task = cutOnPool(batch, out, loop);
        if (out.isEmpty())
            loop.exec();
        cut += out.size();
    }
    benchmark::DoNotOptimize(cut);
}
BENCHMARK(BM_StreamTextShortBatch_HandedToThePool)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace
