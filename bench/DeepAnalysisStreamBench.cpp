// The deep analysis as a long reply streams in, on the window's thread: what it pays once the text
// has passed its bound and the rest is only watched for the error line (millions of line feeds, or
// of lines that may each hold the mark, through the client, and the watch alone beside the former
// one that read every line), and what the prose pays as one paragraph grows by a few bytes a chunk
// (a run without a space arriving in 100-byte frames), beside laying it out whole at every change as
// before. window_cpu_ms is the thread's own CPU time; longest_busy_ms the longest a 1 ms timer on it
// went unserved; longest_change_ms the longest one change of the prose took, its height at the
// panel's width included, as the view asks for it.

#include "BenchClock.h"
#include "RunTask.h"
#include "StandInService.h"

#include "core/insights/DeepAnalysisModel.h"
#include "ui/reading/AnalysisProse.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <optional>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QRegularExpression>
#include <QTimer>

namespace {

using namespace qv;

// What the model keeps (words), then `lines` lines `line`, in pieces of about 64 KiB as a service
// writes them.
QList<QByteArray> wordsThenLines(qsizetype lines, const QByteArray& line = "\n")
{
    QList<QByteArray> pieces;
    QByteArray words = QByteArray("word ").repeated(DeepAnalysisModel::textLimit / 5 + 1);
    pieces.append(words);
    const qsizetype perPiece = std::max<qsizetype>(1, 64 * 1024 / line.size());
    const QByteArray piece = line.repeated(perPiece);
    for (qsizetype sent = 0; sent < lines; sent += perPiece)
        pieces.append(piece.left(std::min(perPiece, lines - sent) * line.size()));
    return pieces;
}

// The deep analysis run to its end over `pieces`, as the model reads them through the client.
void droppedThroughTheClient(benchmark::State& state, const QList<QByteArray>& pieces)
{
    test::StandInService service;
    service.on("GET", QStringLiteral("/csrf-token"), test::StandInReply::json(200, R"({"csrfToken":"t1"})"));
    service.on("POST", QStringLiteral("/quorvel/analyze-with-llm"),
        test::StandInReply::stream(pieces, {}, "text/plain; charset=utf-8"));
    QuorvelAPI api(service.baseUrl());
    double cpu = 0;
    qint64 longestBusy = 0;
    for (auto _ : state) {
        DeepAnalysisModel model(api);
        const qv::bench::BusyWatch busy;
        const double before = qv::bench::threadCpuMs();
        model.start(QStringLiteral("j1"), 120, 0.5);
        QEventLoop loop;
        QObject::connect(&model, &DeepAnalysisModel::stateChanged, &loop, [&] {
            if (model.state().kind != DeepAnalysisModel::State::Kind::running)
                loop.quit();
        });
        if (model.state().kind == DeepAnalysisModel::State::Kind::running)
            loop.exec();
        cpu += qv::bench::threadCpuMs() - before;
        longestBusy = std::max(longestBusy, busy.longestMs());
        if (model.state().kind != DeepAnalysisModel::State::Kind::done)
            state.SkipWithError("the analysis did not end done");
    }
    state.counters["window_cpu_ms"] = cpu / double(state.iterations());
    state.counters["longest_busy_ms"] = double(longestBusy);
}

void BM_DeepAnalysisDroppedLineFeeds(benchmark::State& state)
{
    droppedThroughTheClient(state, wordsThenLines(state.range(0)));
}
BENCHMARK(BM_DeepAnalysisDroppedLineFeeds)->Arg(4'000'000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// Dropped lines that may each hold the error mark (a letter outside ASCII before the word), 15 MB of
// them.
void BM_DeepAnalysisDroppedMarkLines(benchmark::State& state)
{
    droppedThroughTheClient(state, wordsThenLines(state.range(0), QByteArray("\u00E9error:\n")));
}
BENCHMARK(BM_DeepAnalysisDroppedMarkLines)->Arg(1'666'666)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The former watch over the dropped text, kept to compare: the error expression run over the start
// of every line.
struct FormerWatch
{
    static constexpr qsizetype lineHead = 64;
    QString line;
    bool skipping = true;
    std::optional<QString> error;

    void feed(QStringView more)
    {
        static const QRegularExpression mark(QString::fromUtf8("(?m)^\\s*(?:\u26A0\uFE0F\\s*)?error[ \\t]*:[ \\t]*"),
            QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
        while (!more.isEmpty()) {
            if (error) {
                *error += more.first(std::min<qsizetype>(more.size(), std::max<qsizetype>(0, 1600 - error->size())));
                return;
            }
            const qsizetype newline = more.indexOf(QLatin1Char('\n'));
            const QStringView current = newline < 0 ? more : more.first(newline);
            if (!skipping) {
                const qsizetype appended = std::min(current.size(), lineHead + 1 - line.size());
                line += current.first(appended);
                const QRegularExpressionMatch match = mark.match(line);
                if (match.hasMatch()) {
                    error = line.mid(match.capturedEnd());
                    more = more.mid(appended);
                    continue;
                }
                skipping = line.size() > lineHead;
            }
            if (newline < 0)
                return;
            line.clear();
            skipping = false;
            more = more.mid(newline + 1);
        }
    }
};

// Dropped text as the client hands it over: pieces of 64 KiB of line feeds, or of short lines.
QList<QString> droppedPieces(bool blank)
{
    const QString piece
        = blank ? QString(64 * 1024, QLatin1Char('\n')) : QStringLiteral("a line of analysis text\n").repeated(2'700);
    return QList<QString>(4'000'000 / piece.size() + 1, piece);
}

template <typename Watch> void dropped(benchmark::State& state)
{
    const QList<QString> pieces = droppedPieces(state.range(0) == 0);
    double longestPiece = 0;
    for (auto _ : state) {
        Watch watch;
        for (const QString& piece : pieces) {
            const double at = qv::bench::threadCpuMs();
            watch.feed(piece);
            longestPiece = std::max(longestPiece, qv::bench::threadCpuMs() - at);
        }
        if (watch.error)
            state.SkipWithError("an error line where there is none");
    }
    state.counters["longest_piece_ms"] = longestPiece;
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(pieces.size() * pieces.first().size()) * 2);
}

// Arg 0: line feeds; 1: short lines.
void BM_DroppedLines_Former(benchmark::State& state)
{
    dropped<FormerWatch>(state);
}
BENCHMARK(BM_DroppedLines_Former)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_DroppedLines_Now(benchmark::State& state)
{
    dropped<DeepAnalysisModel::DroppedWatch>(state);
}
BENCHMARK(BM_DroppedLines_Now)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// One paragraph of `units` without a space, set `chunk` units longer at a time, then left to be
// shown whole: as the prose lays it out now, and laid out whole at every change as it was before
// (what is held back shown after each change).
void proseGrowingRun(benchmark::State& state, bool everyChange)
{
    const qsizetype units = state.range(0);
    constexpr qsizetype chunk = 100;
    constexpr int width = 560;
    const QString text(units, QLatin1Char('x'));
    double cpu = 0;
    double longestChange = 0;
    for (auto _ : state) {
        AnalysisProse prose;
        prose.resize(width, 800);
        const double before = qv::bench::threadCpuMs();
        for (qsizetype end = chunk; end < text.size() + chunk; end += chunk) {
            const double at = qv::bench::threadCpuMs();
            prose.setText(text.left(std::min(end, text.size())));
            if (everyChange)
                prose.showHeldBack();
            benchmark::DoNotOptimize(prose.heightForWidth(width));
            longestChange = std::max(longestChange, qv::bench::threadCpuMs() - at);
        }
        QElapsedTimer waited;
        waited.start();
        while (!prose.isLaidOut() && waited.elapsed() < 60'000)
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        benchmark::DoNotOptimize(prose.heightForWidth(width));
        cpu += qv::bench::threadCpuMs() - before;
    }
    state.counters["window_cpu_ms"] = cpu / double(state.iterations());
    state.counters["longest_change_ms"] = longestChange;
}

void BM_AnalysisProseGrowingRun_EveryChange(benchmark::State& state)
{
    proseGrowingRun(state, true);
}
BENCHMARK(BM_AnalysisProseGrowingRun_EveryChange)
    ->Arg(30'000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(2);

void BM_AnalysisProseGrowingRun_ByAPart(benchmark::State& state)
{
    proseGrowingRun(state, false);
}
BENCHMARK(BM_AnalysisProseGrowingRun_ByAPart)->Arg(30'000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

} // namespace
