#include "RunTask.h"
#include "StandInService.h"

#include "core/api/QuorvelAPI.h"
#include "core/report/ReportAPI.h"
#include "core/report/ReportPayload.h"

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
