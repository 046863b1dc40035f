#include "RunTask.h"
#include "StandInService.h"

#include "core/api/QuorvelAPI.h"
#include "core/report/ReportAPI.h"
#include "core/report/ReportPayload.h"

#include <ctime>

#include <benchmark/benchmark.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Repeats every long list of the tree `times` times, so a report grows the way a longer
// conversation grows it: more days, buckets, flow points, excerpts and episodes.
QJsonValue scaled(const QJsonValue& value, int times)
{
    if (value.isObject()) {
        QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it)
            it.value() = scaled(it.value(), times);
        return object;
    }
    if (value.isArray()) {
        const QJsonArray array = value.toArray();
        QJsonArray out;
        for (const QJsonValue& element : array)
            out.append(scaled(element, times));
        if (array.size() < 10)
            return out;
        QJsonArray repeated;
        for (int i = 0; i < times; ++i) {
            for (const QJsonValue& element : out)
                repeated.append(element);
        }
        return repeated;
    }
    return value;
}

// The sample report scaled to about 20 MB of JSON, built once.
const QByteArray& largeReport()
{
    static const QByteArray bytes = [] {
        const QByteArray sample = *qv::ReportPayload::readSample();
        const QJsonObject reply = QJsonDocument::fromJson(sample).object();
        return QJsonDocument(scaled(reply, 48).toObject()).toJson(QJsonDocument::Compact);
    }();
    return bytes;
}

void BM_ParseBareDocument(benchmark::State& state)
{
    const QByteArray& bytes = largeReport();
    for (auto _ : state)
        benchmark::DoNotOptimize(QJsonDocument::fromJson(bytes));
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes.size());
    state.counters["MB"] = double(bytes.size()) / 1e6;
}
BENCHMARK(BM_ParseBareDocument)->Unit(benchmark::kMillisecond);

// The whole decode a fetched report goes through: typed fields, results tree, metrics, timeline,
// dossier and pattern layer.
void BM_DecodeJobReport(benchmark::State& state)
{
    const QByteArray& bytes = largeReport();
    for (auto _ : state)
        benchmark::DoNotOptimize(qv::ReportPayload::parse(bytes));
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes.size());
    state.counters["MB"] = double(bytes.size()) / 1e6;
}
BENCHMARK(BM_DecodeJobReport)->Unit(benchmark::kMillisecond);

// CPU time of this thread, so that work elsewhere on a busy machine counts against neither side.
double threadSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// The decode against the bare parse of the same bytes, the two timed alternately in one run (which
// goes first changes every iteration), each with the freeing of what it made. "ratio" is the
// decode's time over the bare parse's; the decode should stay within 1.2 of it.
void BM_DecodeAgainstBareParse(benchmark::State& state)
{
    const QByteArray& bytes = largeReport();
    double bare = 0;
    double decode = 0;
    // Adds the time `run` takes to `total` and returns it.
    const auto timed = [](double& total, const auto& run) {
        const double start = threadSeconds();
        run();
        const double spent = threadSeconds() - start;
        total += spent;
        return spent;
    };
    const auto timeBare
        = [&] { return timed(bare, [&] { benchmark::DoNotOptimize(QJsonDocument::fromJson(bytes)); }); };
    const auto timeDecode
        = [&] { return timed(decode, [&] { benchmark::DoNotOptimize(qv::ReportPayload::parse(bytes)); }); };
    bool bareFirst = true;
    for (auto _ : state) {
        const double spent = bareFirst ? timeBare() + timeDecode() : timeDecode() + timeBare();
        state.SetIterationTime(spent);
        bareFirst = !bareFirst;
    }
    state.counters["bare_ms"] = benchmark::Counter(bare * 1e3, benchmark::Counter::kAvgIterations);
    state.counters["decode_ms"] = benchmark::Counter(decode * 1e3, benchmark::Counter::kAvgIterations);
    state.counters["ratio"] = bare > 0 ? decode / bare : 0;
}
BENCHMARK(BM_DecodeAgainstBareParse)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2);

// The same report as the reveal loads it: fetched from the stand-in service over loopback, read
// through the client's bounded reader (counted while it arrives), then decoded on a worker thread.
// It goes out plain, in 256 KiB pieces: the repeated sample compresses past the ratio at which the
// network layer refuses a compressed body as a bomb, which a real report never reaches.
void BM_FetchAndDecodeReport(benchmark::State& state)
{
    const QByteArray& bytes = largeReport();
    qv::test::StandInReply reply;
    for (qsizetype at = 0; at < bytes.size(); at += 256 * 1024)
        reply.chunks.append(bytes.mid(at, 256 * 1024));
    qv::test::StandInService service;
    service.on("GET", QStringLiteral("/quorvel/job/bench"), reply);
    qv::QuorvelAPI api(service.baseUrl());
    const qv::ReportAPI reports(api);
    for (auto _ : state)
        benchmark::DoNotOptimize(qv::test::runTask(reports.report(QStringLiteral("bench"))));
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes.size());
    state.counters["MB"] = double(bytes.size()) / 1e6;
}
BENCHMARK(BM_FetchAndDecodeReport)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DecodeSample(benchmark::State& state)
{
    const QByteArray sample = *qv::ReportPayload::readSample();
    for (auto _ : state)
        benchmark::DoNotOptimize(qv::ReportPayload::parse(sample));
}
BENCHMARK(BM_DecodeSample)->Unit(benchmark::kMillisecond);

} // namespace
