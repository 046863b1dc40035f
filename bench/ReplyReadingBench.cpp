// Reading the service's replies: what the window's thread pays for a large reply, and what a deeply
// nested one costs, the old way (parsed and read on the GUI thread, Qt's document built whole)
// against the new (held to JsonBounds, parsed and read on a pool thread) in one run.

#include "core/api/JsonBounds.h"
#include "core/api/QuorvelAPI.h"
#include "core/jobs/EventStreamFrameReader.h"
#include "core/jobs/HistoryAPI.h"

#include "ProcessMemory.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// The list of reads of `--misbehave read-flood`: 100,002 rows, about 13 MB.
QByteArray readFlood()
{
    QByteArray body = R"({"jobs":[)";
    for (int i = 0; i < 100'002; ++i) {
        if (i > 0)
            body += ',';
        body += R"({"jobId":"grown-)" + QByteArray::number(i) + R"(","status":"completed","fileName":"chat-)"
            + QByteArray::number(i) + R"(.txt","createdAt":"2026-03-14T09:30:00Z","messageCount":)"
            + QByteArray::number(100 + i % 900) + "}";
    }
    return body + "]}";
}

// Three reads after an unknown member of 8,000 arrays nested 1,000 deep (16 MB).
QByteArray nestedReply()
{
    const QByteArray chain = QByteArray(1000, '[') + QByteArray(1000, ']');
    QByteArray body = R"({"nested":[)";
    for (int i = 0; i < 8000; ++i)
        body += (i > 0 ? "," : "") + chain;
    return body + R"(],"jobs":[{"jobId":"a","status":"completed"},{"jobId":"b","status":"completed"}]})";
}

// The reader of the list before the change: Qt's document of the whole reply, then the rows.
std::optional<QList<qv::JobSummary>> oldReadEnvelope(const QByteArray& body, int maximum)
{
    const QJsonValue value = QJsonDocument::fromJson(body).object();
    const QJsonValue jobs = value.toObject().value(QStringLiteral("jobs"));
    if (!jobs.isArray())
        return std::nullopt;
    QList<qv::JobSummary> rows;
    for (const QJsonValue& element : jobs.toArray()) {
        if (rows.size() >= maximum) {
            if (!element.isObject())
                return std::nullopt;
            continue;
        }
        std::optional<qv::JobSummary> row = qv::JobSummary::fromJson(element);
        if (!row)
            return std::nullopt;
        rows.append(std::move(*row));
    }
    return rows;
}

QCoro::Task<void> readOnPool(QByteArray body, QList<qv::JobSummary>& rows, QEventLoop& loop)
{
    auto reading = [body = std::move(body)] {
        return qv::HistoryAPI::readEnvelope(body, qv::HistoryAPI::maximumLimit).value_or(QList<qv::JobSummary>());
    };
    rows = co_await qv::QuorvelAPI::offThread<QList<qv::JobSummary>>(std::move(reading));
    loop.quit();
}

using qv::bench::heapInUse;

// The GUI thread's share of reading 100,002 reads: CPU is the benchmark thread's own time, so the
// old routine pays for the whole parse there, the new one only for handing the work out and taking
// the rows back while it waits in its event loop (Time is the whole read, wherever it ran).
void BM_ReadFloodGuiThread_OldParseOnGui(benchmark::State& state)
{
    const QByteArray body = readFlood();
    for (auto _ : state) {
        std::optional<QList<qv::JobSummary>> rows = oldReadEnvelope(body, qv::HistoryAPI::maximumLimit);
        benchmark::DoNotOptimize(rows);
    }
    state.counters["reply_MB"] = double(body.size()) / 1e6;
}
BENCHMARK(BM_ReadFloodGuiThread_OldParseOnGui)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_ReadFloodGuiThread_NewOnPool(benchmark::State& state)
{
    const QByteArray body = readFlood();
    qsizetype kept = 0;
    for (auto _ : state) {
        QEventLoop loop;
        QList<qv::JobSummary> rows;
        QCoro::Task<void> task = readOnPool(body, rows, loop);
        if (rows.isEmpty())
            loop.exec();
        kept = rows.size();
    }
    state.counters["reply_MB"] = double(body.size()) / 1e6;
    state.counters["rows_kept"] = double(kept);
}
BENCHMARK(BM_ReadFloodGuiThread_NewOnPool)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// A list of reads carrying 8,000 arrays nested 1,000 deep: the document's heap while it lives and
// the time to parse and read it, with Qt alone and held to its bounds first.
void nested(benchmark::State& state, bool bounded)
{
    const QByteArray body = nestedReply();
    qint64 documentBytes = 0;
    qint64 rows = 0;
    for (auto _ : state) {
        const qint64 before = heapInUse();
        const QJsonDocument document = bounded ? qv::JsonBounds::parse(body) : QJsonDocument::fromJson(body);
        documentBytes = heapInUse() - before;
        rows = document.object().value(QStringLiteral("jobs")).toArray().size();
        benchmark::DoNotOptimize(rows);
    }
    state.counters["reply_MB"] = double(body.size()) / 1e6;
    state.counters["document_MiB"] = double(documentBytes) / double(1 << 20);
    state.counters["containers"] = double(bounded ? qv::JsonBounds::prune(body).containers : 8000 * 1000 + 5);
    state.counters["rows"] = double(rows);
}

void BM_NestedReply_OldQtDocument(benchmark::State& state)
{
    nested(state, false);
}
BENCHMARK(BM_NestedReply_OldQtDocument)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_NestedReply_NewBoundedDocument(benchmark::State& state)
{
    nested(state, true);
}
BENCHMARK(BM_NestedReply_NewBoundedDocument)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The pre-scan alone over a sound reply of the same size (the read flood): the price every reply
// pays for the bounds.
void BM_ReadFloodPreScanOnly(benchmark::State& state)
{
    const QByteArray body = readFlood();
    for (auto _ : state) {
        qv::JsonBounds::Pruned pruned = qv::JsonBounds::prune(body);
        benchmark::DoNotOptimize(pruned);
    }
}
BENCHMARK(BM_ReadFloodPreScanOnly)->Unit(benchmark::kMillisecond);

// One hand-over of a burst of 100,000 progress frames: the client takes at most 64 KiB of a stream
// per turn of the event loop, and this is what reading that much costs the GUI thread at once.
void BM_StreamBurstOneBatch(benchmark::State& state)
{
    const QString frame = QStringLiteral("data: {\"status\":\"processing\",\"progress\":1}\n\n");
    const QString batch = frame.repeated(65536 / frame.size());
    qsizetype snapshots = 0;
    for (auto _ : state) {
        qv::EventStreamFrameReader reader;
        snapshots = reader.append(batch).size();
    }
    state.counters["frames"] = double(snapshots);
}
BENCHMARK(BM_StreamBurstOneBatch)->Unit(benchmark::kMillisecond);

} // namespace
