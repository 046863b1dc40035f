#include "StandInService.h"

#include "core/api/QuorvelAPI.h"
#include "core/insights/DeepAnalysisModel.h"

#include <benchmark/benchmark.h>

#include <QEventLoop>
#include <QTimer>

namespace {

// A deep analysis of `kib` KiB as the service streams it: prose of words and line breaks with a
// keep-alive marker every kilobyte or so, sent in 4 KiB pieces that cut words and markers anywhere.
QList<QByteArray> analysisPieces(qsizetype kib)
{
    static const QList<QByteArray> words {"The", "thread", "opens", "warm,", "then", "turns", "quieter", "after",
        "March;", "replies", "slow", "down", "but", "repair", "arrives", "from", "both", "sides", "\xE2\x80\x94",
        "steadily."};
    QByteArray text;
    qsizetype nextMarker = 1000;
    for (qsizetype n = 0; text.size() < kib * 1024; ++n) {
        text += words.at(n % words.size());
        text += n % 14 == 13 ? "\n" : " ";
        if (text.size() >= nextMarker) {
            text += "[[QV_HEARTBEAT]]";
            nextMarker += 1000;
        }
    }
    QList<QByteArray> pieces;
    for (qsizetype at = 0; at < text.size(); at += 4096)
        pieces.append(text.mid(at, 4096));
    return pieces;
}

// The whole road of a streamed analysis: loopback HTTP, the client's chunker and the model's marker
// filter and appends, until the model is done. Bytes per second that hold steady as the text grows
// show that the work per chunk does not grow with the text already received.
void BM_DeepAnalysisStream(benchmark::State& state)
{
    qv::test::StandInService service;
    service.on("GET", QStringLiteral("/csrf-token"), qv::test::StandInReply::json(200, R"({"csrfToken":"t"})"));
    const QList<QByteArray> pieces = analysisPieces(state.range(0));
    service.on("POST", QStringLiteral("/quorvel/analyze-with-llm"),
        qv::test::StandInReply::stream(pieces, std::chrono::milliseconds(0), "text/plain; charset=utf-8"));
    qv::QuorvelAPI api(service.baseUrl());
    qv::DeepAnalysisModel model(api);
    qsizetype chunks = 0;
    QObject::connect(&model, &qv::DeepAnalysisModel::textChanged, [&] { ++chunks; });

    for (auto _ : state) {
        QEventLoop loop;
        QObject::connect(&model, &qv::DeepAnalysisModel::stateChanged, &loop, [&] {
            if (model.state().kind != qv::DeepAnalysisModel::State::Kind::running)
                loop.quit();
        });
        QTimer::singleShot(std::chrono::seconds(30), &loop, &QEventLoop::quit);
        model.start(QStringLiteral("bench"), 4812, 0.72);
        loop.exec();
        if (model.state() != qv::DeepAnalysisModel::State::done())
            state.SkipWithError("the analysis did not finish");
        service.clearLog();
    }
    qsizetype bytes = 0;
    for (const QByteArray& piece : pieces)
        bytes += piece.size();
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes);
    state.counters["model_chunks"] = double(chunks) / double(std::max<int64_t>(1, state.iterations()));
}
BENCHMARK(BM_DeepAnalysisStream)->Arg(300)->Arg(1200)->Unit(benchmark::kMillisecond)->UseRealTime();

// The model's own share: the marker filter and the append for the same text, chunk by chunk as
// the client hands it on (cut after every space and line break).
void BM_DeepAnalysisSplit(benchmark::State& state)
{
    QStringList chunks;
    QByteArray all;
    for (const QByteArray& piece : analysisPieces(state.range(0)))
        all += piece;
    qsizetype start = 0;
    for (qsizetype i = 0; i < all.size(); ++i) {
        if (all.at(i) == ' ' || all.at(i) == '\n') {
            chunks.append(QString::fromUtf8(all.mid(start, i + 1 - start)));
            start = i + 1;
        }
    }
    for (auto _ : state) {
        QString text;
        QString pending;
        for (const QString& chunk : std::as_const(chunks)) {
            pending += chunk;
            qv::DeepAnalysisModel::Split parts = qv::DeepAnalysisModel::split(pending);
            pending = std::move(parts.keep);
            text += parts.emitText;
        }
        benchmark::DoNotOptimize(text);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * all.size());
}
BENCHMARK(BM_DeepAnalysisSplit)->Arg(300)->Arg(1200)->Unit(benchmark::kMillisecond);

} // namespace
