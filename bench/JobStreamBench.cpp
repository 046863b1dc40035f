// A job's event stream carrying a frame just under the reader's 1 MiB bound (about 349,000 empty
// participant candidates), followed over loopback from the stand-in: what the window's thread pays,
// the old way (every frame read on the calling thread) against the new (long text read on the
// pool), in one run. CPU is the benchmark thread's own time, the window's thread in the app;
// longest_busy_ms is the longest stretch a 1 ms timer on that thread went unserved.
//
// Beside it, one short progress frame read in place and handed to the pool and back: the price of
// the hand-over, which is why a few short frames stay on the calling thread.

#include "BenchClock.h"
#include "RunTask.h"
#include "StandInService.h"

#include "core/api/QuorvelAPI.h"
#include "core/jobs/EventStreamFrameReader.h"
#include "core/jobs/JobRequests.h"
#include "core/jobs/JobStatusStream.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

namespace {

const QString jobId = QStringLiteral("bench-job");
const QString streamPath = QStringLiteral("/quorvel/job/bench-job/stream");

QByteArray candidatesFrame()
{
    const QByteArray head = R"(data: {"status":"awaiting_participants","participantCandidates":[)";
    const QByteArray tail = "{}]}\n\n";
    const qsizetype count = (qv::EventStreamFrameReader::maxPendingLength - head.size() - tail.size() - 64) / 3;
    return head + QByteArray("{},").repeated(count) + tail;
}

const QByteArray finalFrame = "data: {\"status\":\"awaiting_participants\",\"progressMessage\":\"Who is who?\"}\n\n";

// The stream before the change: every batch read on the calling thread.
QCoro::AsyncGenerator<QList<qv::JobSnapshot>> oldFrames(QString jobId, qv::QuorvelAPI& api)
{
    qv::EventStreamFrameReader reader;
    const qv::Endpoint endpoint = qv::JobRequests::streamEndpoint(jobId, qv::JobStatusStream::idleTimeout);
    auto text = api.streamText(endpoint, QByteArray("\n"));
    for (auto it = co_await text.begin(); it != text.end(); co_await ++it) {
        QList<qv::JobSnapshot> snapshots = reader.append((*it).join(QString()));
        if (!snapshots.isEmpty())
            co_yield snapshots;
        if (reader.hasOverflowed())
            throw qv::QuorvelAPIError::decoding(QStringLiteral("overflow"));
    }
    QList<qv::JobSnapshot> last = reader.finish();
    if (!last.isEmpty())
        co_yield last;
}

QCoro::Task<void> follow(QCoro::AsyncGenerator<QList<qv::JobSnapshot>> frames, qsizetype& candidates, int& snapshots)
{
    for (auto it = co_await frames.begin(); it != frames.end(); co_await ++it) {
        for (const qv::JobSnapshot& snapshot : *it) {
            ++snapshots;
            candidates += snapshot.participantCandidates.value_or(QList<qv::ParticipantCandidate>()).size();
        }
    }
}

void followLargeFrame(benchmark::State& state, bool old)
{
    qv::test::StandInService service;
    service.on(
        "GET", streamPath, qv::test::StandInReply::text(200, candidatesFrame() + finalFrame, "text/event-stream"));
    qv::QuorvelAPI api(service.baseUrl());
    qint64 longestBusy = 0;
    qsizetype candidates = 0;
    int snapshots = 0;
    for (auto _ : state) {
        candidates = 0;
        snapshots = 0;
        const qv::bench::BusyWatch busy;
        qv::test::runTask(
            follow(old ? oldFrames(jobId, api) : qv::JobStatusStream::frames(jobId, api), candidates, snapshots));
        longestBusy = std::max(longestBusy, busy.longestMs());
    }
    state.counters["longest_busy_ms"] = double(longestBusy);
    state.counters["candidates"] = double(candidates);
    state.counters["snapshots"] = double(snapshots);
}

void BM_JobStreamLargeFrame_OldOnThread(benchmark::State& state)
{
    followLargeFrame(state, true);
}
BENCHMARK(BM_JobStreamLargeFrame_OldOnThread)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_JobStreamLargeFrame_NewOnPool(benchmark::State& state)
{
    followLargeFrame(state, false);
}
BENCHMARK(BM_JobStreamLargeFrame_NewOnPool)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

const QString shortFrame = QStringLiteral("data: {\"status\":\"processing\",\"progress\":42,"
                                          "\"progressMessage\":\"Reading replies\"}\n\n");

// One short frame read where it arrived.
void BM_JobStreamShortFrame_InPlace(benchmark::State& state)
{
    qsizetype read = 0;
    for (auto _ : state) {
        qv::EventStreamFrameReader reader;
        read += reader.append(shortFrame).size();
    }
    benchmark::DoNotOptimize(read);
}
BENCHMARK(BM_JobStreamShortFrame_InPlace)->Unit(benchmark::kMicrosecond)->UseRealTime();

QCoro::Task<void> readOnPool(QList<qv::JobSnapshot>& out, QEventLoop& loop)
{
    auto work = [] {
        qv::EventStreamFrameReader reader;
        return reader.append(shortFrame);
    };
    out = co_await qv::QuorvelAPI::offThread<QList<qv::JobSnapshot>>(std::move(work));
    loop.quit();
}

// The same frame handed to the pool and back, with the turn of the event loop that brings it.
void BM_JobStreamShortFrame_HandedToThePool(benchmark::State& state)
{
    qsizetype read = 0;
    for (auto _ : state) {
        QEventLoop loop;
        QList<qv::JobSnapshot> out;
        QCoro::Task<void> task = readOnPool(out, loop);
        if (out.isEmpty())
            loop.exec();
        read += out.size();
    }
    benchmark::DoNotOptimize(read);
}
BENCHMARK(BM_JobStreamShortFrame_HandedToThePool)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace
