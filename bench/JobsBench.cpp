#include "RunTask.h"
#include "StandInService.h"

#include "core/analysis/ParticipantSelection.h"
#include "core/api/QuorvelAPI.h"
#include "core/jobs/ChunkedUploader.h"
#include "core/jobs/JobSnapshot.h"
#include "core/jobs/Sha256.h"
#include "ui/analysis/ParticipantPicker.h"

#include <algorithm>

#include <malloc.h>

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr qint64 hashFileBytes = 256ll << 20;

// One 256 MiB file for the whole run, written in blocks and then left in the page cache, so both
// hashers read the same warm file.
const QString& hashFile()
{
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString file = dir.filePath(QStringLiteral("transcript.txt"));
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly))
            qFatal("cannot write the benchmark file");
        QByteArray block(1 << 20, 'x');
        for (qint64 written = 0; written < hashFileBytes; written += block.size()) {
            block[0] = char(written >> 20);
            out.write(block);
        }
        return file;
    }();
    return path;
}

// The uploader hashes every file twice per upload, before the plan and after the last chunk.
void BM_UploaderSha256OfFile(benchmark::State& state)
{
    const QString& path = hashFile();
    for (auto _ : state)
        benchmark::DoNotOptimize(qv::sha256HexOfFile(path));
    state.SetBytesProcessed(int64_t(state.iterations()) * hashFileBytes);
}
BENCHMARK(BM_UploaderSha256OfFile)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// The same file through OpenSSL's own command, as the yardstick for the figure above.
void BM_OpenSslDgstSha256(benchmark::State& state)
{
    const QString& path = hashFile();
    for (auto _ : state) {
        QProcess openssl;
        openssl.start(QStringLiteral("openssl"), {QStringLiteral("dgst"), QStringLiteral("-sha256"), path});
        if (!openssl.waitForFinished(-1) || openssl.exitCode() != 0) {
            state.SkipWithError("openssl dgst did not run");
            break;
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * hashFileBytes);
}
BENCHMARK(BM_OpenSslDgstSha256)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// Bytes the process holds in live heap allocations, across every arena and mmapped block. Unlike
// the resident size it does not count memory that malloc keeps for reuse after a free.
qint64 liveHeapBytes()
{
    const struct mallinfo2 info = mallinfo2();
    return qint64(info.uordblks + info.hblkhd);
}

// Resident memory of the process, in bytes, from /proc.
qint64 residentBytes()
{
    QFile status(QStringLiteral("/proc/self/statm"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = status.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toLongLong() * 4096 : 0;
}

// A 64 MiB file through the whole upload (hash, plan, 64 chunks of 1 MiB, hash again, complete,
// follow) to the stand-in on loopback. The service side keeps nothing, so the memory that grows is
// the uploader's (and the client's) own; the file must never be held whole.
void BM_Upload64MiBOverLoopback(benchmark::State& state)
{
    constexpr qint64 size = 64ll << 20;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("export.txt"));
    {
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly))
            qFatal("cannot write the benchmark file");
        const QByteArray block(1 << 20, 'y');
        for (qint64 written = 0; written < size; written += block.size())
            out.write(block);
    }

    qv::test::StandInService service;
    const QJsonObject plan {{"success", true}, {"jobId", "bench"}, {"status", "uploading_chunks"},
        {"chunkSize", 1 << 20},
        {"files", QJsonArray {QJsonObject {{"index", 0}, {"name", "export.txt"}, {"size", size}, {"chunks", 64}}}},
        {"contractVersion", 2}};
    service.on("POST", QStringLiteral("/quorvel/upload-chunks/init"),
        qv::test::StandInReply::json(200, QJsonDocument(plan).toJson(QJsonDocument::Compact)));
    service.onMatch("PUT", QRegularExpression(QStringLiteral("/quorvel/upload-chunks/bench/file/0/chunk/\\d+")),
        [&service](const qv::test::StandInRequest&) {
            service.clearLog();
            return qv::test::StandInReply::json(200, R"({"ok":true,"received":true})");
        });
    service.on("POST", QStringLiteral("/quorvel/upload-chunks/bench/complete"),
        qv::test::StandInReply::json(200, R"({"jobId":"bench","status":"pending"})"));
    service.on("GET", QStringLiteral("/quorvel/job/bench/stream"),
        qv::test::StandInReply::stream({"data: {\"status\":\"completed\"}\n\n"}));
    service.on("GET", QStringLiteral("/csrf-token"), qv::test::StandInReply::json(200, R"({"csrfToken":"t"})"));

    qv::QuorvelAPI api(service.baseUrl());
    qv::ChunkedUploader uploader(api);
    qint64 heapGrowth = 0;
    qint64 rssGrowth = 0;
    for (auto _ : state) {
        const qint64 heapBaseline = liveHeapBytes();
        const qint64 rssBaseline = residentBytes();
        qint64 heapPeak = heapBaseline;
        qint64 rssPeak = rssBaseline;
        QTimer sampler;
        QObject::connect(&sampler, &QTimer::timeout, [&] {
            heapPeak = std::max(heapPeak, liveHeapBytes());
            rssPeak = std::max(rssPeak, residentBytes());
        });
        sampler.start(1);
        qv::test::runTask(uploader.upload(path, {}, std::nullopt, [](const qv::UploadPhase&) {}));
        sampler.stop();
        heapGrowth = std::max(heapGrowth, heapPeak - heapBaseline);
        rssGrowth = std::max(rssGrowth, rssPeak - rssBaseline);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * size);
    // Both include the stand-in service's own copies of the chunk it is receiving.
    state.counters["peak_live_heap_growth_MiB"] = double(heapGrowth) / double(1 << 20);
    state.counters["peak_rss_growth_MiB"] = double(rssGrowth) / double(1 << 20);
}
BENCHMARK(BM_Upload64MiBOverLoopback)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

namespace {

// One 1 MiB PUT through the client to the stand-in, as the yardstick for the upload above.
void BM_ClientPut1MiB(benchmark::State& state)
{
    qv::test::StandInService service;
    service.on("PUT", QStringLiteral("/put"), qv::test::StandInReply::json(200, "{}"));
    service.on("GET", QStringLiteral("/csrf-token"), qv::test::StandInReply::json(200, R"({"csrfToken":"t"})"));
    qv::QuorvelAPI api(service.baseUrl());
    const QByteArray chunk(1 << 20, 'z');
    for (auto _ : state) {
        qv::test::runTask(api.sendRaw(
            qv::Endpoint {.path = QStringLiteral("put"), .method = "PUT", .body = qv::Endpoint::Body::binary(chunk)}));
        service.clearLog();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * chunk.size());
}
BENCHMARK(BM_ClientPut1MiB)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

namespace {

// Who is who on a waiting job whose snapshot names `n` candidates (50,000 make 6 MB): the snapshot
// read, the selection loaded, and the picker made, shown and painted once it has settled.
void BM_WhoIsWhoOnCandidates(benchmark::State& state)
{
    const int count = int(state.range(0));
    QByteArray body = R"({"jobId":"j","status":"awaiting_participants","participantCandidates":[)";
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            body += ',';
        body += R"({"name":"Sender )" + QByteArray::number(i) + R"(","messageCount":)" + QByteArray::number(count - i)
            + R"(,"samples":["Did you see the message I sent about the weekend? We should leave early."]})";
    }
    body += "]}";
    qint64 widgets = 0;
    qint64 rssGrowth = 0;
    for (auto _ : state) {
        const qint64 rssBaseline = residentBytes();
        const std::optional<qv::JobSnapshot> snapshot
            = qv::JobSnapshot::fromJson(QJsonDocument::fromJson(body).object());
        qv::ParticipantSelection selection;
        selection.load(snapshot->participantCandidates.value_or(QList<qv::ParticipantCandidate>()), {});
        QWidget host;
        auto* layout = new QVBoxLayout(&host);
        layout->addWidget(new qv::ParticipantPicker(selection));
        host.resize(560, 600);
        host.show();
        QCoreApplication::processEvents();
        QImage image(host.size(), QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&image);
        host.render(&painter);
        widgets = host.findChildren<QWidget*>().size();
        rssGrowth = std::max(rssGrowth, residentBytes() - rssBaseline);
    }
    state.counters["reply_MB"] = double(body.size()) / 1e6;
    state.counters["widgets"] = double(widgets);
    state.counters["rss_growth_MiB"] = double(rssGrowth) / double(1 << 20);
}
BENCHMARK(BM_WhoIsWhoOnCandidates)
    ->Arg(2'000)
    ->Arg(50'000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

} // namespace
