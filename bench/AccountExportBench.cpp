// What the window's thread spends on the account's data export and on leaving the intro clip: the
// export fetched and saved by the account page (its thread's own CPU time), and the wall time a
// playing intro player's stop() holds its caller.

#include "BenchClock.h"
#include "StandInService.h"

#include "core/api/AuthAPI.h"
#include "core/api/QuorvelAPI.h"
#include "core/api/SessionStore.h"
#include "core/library/HistoryModel.h"
#include "core/shell/AutoUpdate.h"
#include "core/util/Detached.h"
#include "platform/MediaIntroPlayer.h"
#include "ui/shell/AccountView.h"

#include <functional>

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QtEndian>

namespace {

using qv::test::StandInReply;
using qv::test::StandInService;

// Turns the event loop until `done` holds, up to two minutes.
bool waitFor(const std::function<bool()>& done)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < 120'000) {
        QEventLoop loop;
        QTimer::singleShot(2, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return done();
}

bool runToEnd(QCoro::Task<void> task)
{
    auto done = std::make_shared<bool>(false);
    auto wrapped = [](QCoro::Task<void> inner, std::shared_ptr<bool> flag) -> QCoro::Task<void> {
        try {
            co_await inner;
        } catch (...) {
        }
        *flag = true;
    };
    qv::detached(wrapped(std::move(task), done));
    return waitFor([&] { return *done; });
}

// The account page saving an export of N MB (letters that do not compress away), fetched over
// loopback: the window thread's CPU time from the click to the note.
void BM_AccountExportWindowThread(benchmark::State& state)
{
    StandInService service;
    QByteArray body(state.range(0) * 1024 * 1024, Qt::Uninitialized);
    quint32 seed = 7;
    for (char& c : body) {
        seed = seed * 1664525u + 1013904223u;
        c = char('a' + (seed >> 24) % 26);
    }
    service.on("GET", QStringLiteral("/csrf-token"), StandInReply::json(200, R"({"csrfToken":"t"})"));
    service.on("GET", QStringLiteral("/auth/session"),
        StandInReply::json(200, R"({"authenticated":true,"user":{"email":"sam@example.com"}})"));
    service.on("GET", QStringLiteral("/privacy/export-my-data"), StandInReply::text(200, body));
    qv::QuorvelAPI api(service.baseUrl());
    qv::SessionStore session {qv::AuthAPI(api)};
    runToEnd(session.restore());
    qv::HistoryModel history(&api);
    qv::AutoUpdate updates;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("quorvel-export.json"));
    qv::AccountView::Environment environment;
    environment.api = &api;
    environment.chooseExportPath = [path](QWidget*) { return std::optional<QString>(path); };
    environment.opener = [](const QUrl&) { return true; };
    qv::AccountView view(session, history, updates, true, environment);
    for (auto _ : state) {
        const double before = qv::bench::threadCpuMs();
        if (!runToEnd(view.exportData()) || !view.note()) {
            state.SkipWithError("the export did not finish");
            return;
        }
        state.SetIterationTime((qv::bench::threadCpuMs() - before) / 1000.0);
        QFile::remove(path);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * body.size());
}
BENCHMARK(BM_AccountExportWindowThread)
    ->Arg(16)
    ->Arg(128)
    ->Arg(250)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// An export of N MB that compresses as its repeated records do, which the service sends compressed
// as the client asks: the window thread's CPU time to fetch it through the client, expanded. A body
// that arrives short is an error, not a quicker row.
void BM_CompressedExportFetch(benchmark::State& state)
{
    StandInService service;
    QByteArray body = "[";
    for (int i = 0; body.size() < state.range(0) * 1024 * 1024; ++i)
        body += R"({"read":)" + QByteArray::number(i) + R"(,"title":"Alex","messages":4812,"state":"done"},)";
    body += "{}]";
    service.on("GET", QStringLiteral("/privacy/export-my-data"), StandInReply::json(200, body));
    qv::QuorvelAPI api(service.baseUrl());
    for (auto _ : state) {
        const double before = qv::bench::threadCpuMs();
        qsizetype size = -1;
        auto fetch = [](qv::QuorvelAPI& api, qsizetype& size) -> QCoro::Task<void> {
            qv::Endpoint endpoint {.path = QStringLiteral("privacy/export-my-data"),
                .timeout = 120,
                .replySize = qv::Endpoint::ReplySize::large};
            size = (co_await api.sendRaw(std::move(endpoint))).size();
        };
        if (!runToEnd(fetch(api, size)) || size != body.size()) {
            state.SkipWithError("the export did not arrive whole");
            return;
        }
        state.SetIterationTime((qv::bench::threadCpuMs() - before) / 1000.0);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * body.size());
}
BENCHMARK(BM_CompressedExportFetch)->Arg(16)->Arg(128)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

QByteArray le32(quint32 value)
{
    QByteArray bytes(4, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

QByteArray le16(quint16 value)
{
    QByteArray bytes(2, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

QByteArray chunk(const char* id, const QByteArray& body)
{
    return QByteArray(id, 4) + le32(quint32(body.size())) + body;
}

QByteArray list(const char* type, const QByteArray& body)
{
    return chunk("LIST", QByteArray(type, 4) + body);
}

// Two seconds of a small uncompressed clip in a container the media stack reads without a codec.
QUrl writeClip(const QTemporaryDir& dir)
{
    constexpr quint32 width = 64;
    constexpr quint32 height = 48;
    constexpr quint32 frames = 20;
    constexpr quint32 framesPerSecond = 10;
    constexpr quint32 frameBytes = width * height * 3 / 2;
    const QByteArray i420("I420", 4);
    const QByteArray header = le32(1'000'000 / framesPerSecond) + le32(frameBytes * framesPerSecond) + le32(0)
        + le32(0x10) + le32(frames) + le32(0) + le32(1) + le32(frameBytes) + le32(width) + le32(height)
        + QByteArray(16, '\0');
    const QByteArray stream = QByteArray("vids", 4) + i420 + le32(0) + le32(0) + le32(0) + le32(1)
        + le32(framesPerSecond) + le32(0) + le32(frames) + le32(frameBytes) + le32(0xffffffff) + le32(0) + le16(0)
        + le16(0) + le16(quint16(width)) + le16(quint16(height));
    const QByteArray format
        = le32(40) + le32(width) + le32(height) + le16(1) + le16(12) + i420 + le32(frameBytes) + QByteArray(16, '\0');
    QByteArray pictures;
    QByteArray index;
    for (quint32 i = 0; i < frames; ++i) {
        const QByteArray picture
            = QByteArray(int(width * height), char(16 + i * 10)) + QByteArray(int(width * height / 2), char(128));
        index += QByteArray("00db", 4) + le32(0x10) + le32(4 + quint32(pictures.size())) + le32(frameBytes);
        pictures += chunk("00db", picture);
    }
    const QByteArray avi = QByteArray("AVI ", 4)
        + list("hdrl", chunk("avih", header) + list("strl", chunk("strh", stream) + chunk("strf", format)))
        + list("movi", pictures) + chunk("idx1", index);
    QFile file(dir.filePath(QStringLiteral("intro.avi")));
    if (!file.open(QIODevice::WriteOnly) || file.write(chunk("RIFF", avi)) < 0)
        return {};
    return QUrl::fromLocalFile(file.fileName());
}

// A playing intro clip stopped, as leaving the reveal does: the wall time stop() holds the caller.
void BM_IntroPlayerStop(benchmark::State& state)
{
    const QFuture<void> warmUp = qv::MediaIntroPlayer::warmUp();
    waitFor([&] { return warmUp.isFinished(); });
    QTemporaryDir dir;
    const QUrl clip = writeClip(dir);
    for (auto _ : state) {
        qv::MediaIntroPlayer player;
        bool playing = false;
        QObject::connect(&player, &qv::IntroPlayer::frameReady, [&] { playing = true; });
        player.play(clip);
        if (!waitFor([&] { return playing; })) {
            state.SkipWithError("the clip did not play");
            return;
        }
        QElapsedTimer held;
        held.start();
        player.stop();
        state.SetIterationTime(double(held.nsecsElapsed()) / 1e9);
    }
}
BENCHMARK(BM_IntroPlayerStop)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
