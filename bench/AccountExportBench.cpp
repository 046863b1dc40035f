// What the window's thread spends on the account's data export and on leaving the intro clip: the
// export fetched and saved by the account page (its thread's own CPU time), and the wall time a
// playing intro player's stop() holds its caller.

#include "BenchClock.h"
#include "IntroClip.h"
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
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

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

// The account page saving an export of N MB, fetched over loopback as it comes (in pieces, not
// compressed, so the service's own work stays off the clock): the window thread's longest busy
// stretch from the click to the note, with its CPU time as a counter.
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
    QList<QByteArray> pieces;
    constexpr qsizetype piece = 4 * 1024 * 1024;
    for (qsizetype at = 0; at < body.size(); at += piece)
        pieces << body.mid(at, piece);
    service.on("GET", QStringLiteral("/privacy/export-my-data"), StandInReply::stream(pieces, {}, "application/json"));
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
    qv::bench::WindowThreadCost cost;
    for (auto _ : state) {
        qv::bench::BusyWatch busy;
        qv::bench::WindowThreadCost::Run run(cost);
        if (!runToEnd(view.exportData()) || !view.note() || QFileInfo(path).size() != body.size()) {
            state.SkipWithError("the export did not finish whole");
            return;
        }
        run.end();
        state.SetIterationTime(double(busy.longestMs()) / 1000.0);
        QFile::remove(path);
    }
    cost.report(state);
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

// A playing intro clip stopped, as leaving the reveal does: the wall time stop() holds the caller.
void BM_IntroPlayerStop(benchmark::State& state)
{
    const QFuture<void> warmUp = qv::MediaIntroPlayer::warmUp();
    waitFor([&] { return warmUp.isFinished(); });
    QTemporaryDir dir;
    // Two seconds, at ten pictures a second.
    const QUrl clip = qv::test::writeIntroClip(dir, 20);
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
