#include "RunTask.h"
#include "StandInService.h"

#include "core/api/QuorvelAPI.h"
#include "core/charts/FlowPointsCut.h"
#include "core/charts/FlowReadings.h"
#include "core/report/RawJSON.h"
#include "core/report/ReportAPI.h"
#include "core/report/ReportPayload.h"

#include <ctime>
#include <vector>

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

// One bare parse and one decode of the same bytes, each with the freeing of what it made. Kept out of
// line under names of their own, so that callgrind can count either alone:
//   valgrind --tool=callgrind --toggle-collect='*decodeOnce*' quorvel_bench
//       --benchmark_filter='^BM_DecodeJobReport$' --benchmark_min_time=0.01
[[gnu::noinline]] void parseBareOnce(const QByteArray& bytes)
{
    benchmark::DoNotOptimize(QJsonDocument::fromJson(bytes));
}

[[gnu::noinline]] void decodeOnce(const QByteArray& bytes)
{
    benchmark::DoNotOptimize(qv::ReportPayload::parse(bytes));
}

void BM_ParseBareDocument(benchmark::State& state)
{
    const QByteArray& bytes = largeReport();
    for (auto _ : state)
        parseBareOnce(bytes);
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
        decodeOnce(bytes);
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

// Adds the thread time `run` takes to `total` and returns it.
template <typename Run> double timed(double& total, const Run& run)
{
    const double start = threadSeconds();
    run();
    const double spent = threadSeconds() - start;
    total += spent;
    return spent;
}

// The decode against the bare parse of the same bytes, the two timed alternately in one run (which
// goes first changes every iteration), each with the freeing of what it made. "ratio" is the
// decode's time over the bare parse's; the decode should stay within 1.2 of it.
void BM_DecodeAgainstBareParse(benchmark::State& state)
{
    const QByteArray& bytes = largeReport();
    double bare = 0;
    double decode = 0;
    const auto timeBare = [&] { return timed(bare, [&] { parseBareOnce(bytes); }); };
    const auto timeDecode = [&] { return timed(decode, [&] { decodeOnce(bytes); }); };
    // The first run of a process pays for the pages its heap first takes from the system, which
    // counts against whichever side comes first.
    timeBare();
    timeDecode();
    bare = decode = 0;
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

// The taxonomy's flow points of the large report, each element's text as the list holds it.
const std::vector<QByteArrayView>& largeReportPoints()
{
    static const QByteArray list = [] {
        const std::optional<qv::FlowPointsCut> cut = qv::FlowPointsCut::find(largeReport(), false);
        return cut ? cut->points.text : QByteArray();
    }();
    static const std::vector<QByteArrayView> points = [] {
        std::vector<QByteArrayView> found;
        for (qsizetype at = qv::RawJSON::skipSpace(list, 1); at < list.size() && list[at] == '{';) {
            const qsizetype end = qv::RawJSON::valueEnd(list, at);
            if (end < 0)
                break;
            found.push_back(QByteArrayView(list).sliced(at, end - at));
            at = qv::RawJSON::skipSpace(list, qv::RawJSON::skipSpace(list, end) + 1);
        }
        return found;
    }();
    return points;
}

// The reading of the points before they were read from their text: each parsed alone into an object.
qv::FlowReadings readPointsParsed(const std::vector<QByteArrayView>& points)
{
    qv::FlowReadings::Reader reader(qsizetype(points.size()));
    for (const QByteArrayView point : points)
        reader.add(QJsonDocument::fromJson(QByteArray::fromRawData(point.data(), point.size())).object());
    return reader.take();
}

// The reading as the decode does it now: each point straight from its text.
qv::FlowReadings readPointsFromText(const std::vector<QByteArrayView>& points)
{
    qv::FlowReadings::Reader reader(qsizetype(points.size()));
    for (const QByteArrayView point : points) {
        if (!reader.addText(point))
            reader.add(QJsonDocument::fromJson(QByteArray::fromRawData(point.data(), point.size())).object());
    }
    return reader.take();
}

// The large report's flow points read both ways, timed alternately in one run as above: "parsed_ms"
// each point parsed into an object, "text_ms" each read from its text; "ratio" is the second over
// the first. The two must give the same readings.
void BM_FlowPointsParsedAgainstText(benchmark::State& state)
{
    const std::vector<QByteArrayView>& points = largeReportPoints();
    if (points.empty() || !(readPointsParsed(points) == readPointsFromText(points))) {
        state.SkipWithError("the report's points read differently, or there are none");
        return;
    }
    double parsed = 0;
    double text = 0;
    const auto timeParsed = [&] { return timed(parsed, [&] { benchmark::DoNotOptimize(readPointsParsed(points)); }); };
    const auto timeText = [&] { return timed(text, [&] { benchmark::DoNotOptimize(readPointsFromText(points)); }); };
    timeParsed();
    timeText();
    parsed = text = 0;
    bool parsedFirst = true;
    for (auto _ : state) {
        state.SetIterationTime(parsedFirst ? timeParsed() + timeText() : timeText() + timeParsed());
        parsedFirst = !parsedFirst;
    }
    state.counters["points"] = double(points.size());
    state.counters["parsed_ms"] = benchmark::Counter(parsed * 1e3, benchmark::Counter::kAvgIterations);
    state.counters["text_ms"] = benchmark::Counter(text * 1e3, benchmark::Counter::kAvgIterations);
    state.counters["ratio"] = parsed > 0 ? text / parsed : 0;
}
BENCHMARK(BM_FlowPointsParsedAgainstText)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2);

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
