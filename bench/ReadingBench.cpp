// The deep analysis streaming into its view: a long analysis arriving in 4 KB chunks, each chunk
// shown as the view shows it (the text set, the height worked out at the panel's width, the screenful
// at the end of the text painted). The sizes show that the work grows with the text, not with its
// square; the inline Markdown reader on its own is measured beside it. Then the memory lane opening
// on a reply with hundreds of quotes, as far as its first screenful. Then the chat with its largest
// replies: an answer of megabytes with thousands of suggested questions, and a measured answer of
// thousands of claims, each from its arrival to the panel shown and resized. Last, an analysis of a run
// changing direction at every letter, and of thousands of one-letter lines, streamed into its tab.

#include "BenchClock.h"
#include "RunTask.h"
#include "StandInService.h"
#include "TwoDirections.h"

#include "core/api/QuorvelAPI.h"
#include "core/insights/DeepAnalysisModel.h"
#include "core/insights/MemoryLaneModel.h"
#include "core/insights/ReportChatModel.h"
#include "ui/reading/AnalysisProse.h"
#include "ui/reading/DeepAnalysisView.h"
#include "ui/reading/InlineMarkdown.h"
#include "ui/reading/MemoryLaneView.h"
#include "ui/reading/MemoryQuoteGrid.h"
#include "ui/reading/ReadingText.h"
#include "ui/reading/ReportChatPanel.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

namespace {

using namespace qv;

// About `bytes` of analysis: paragraphs of a few sentences with the inline marks a model writes.
QString analysisText(qsizetype bytes)
{
    const QString paragraph = QStringLiteral(
        "The thread runs **warm in the evenings** and *cooler* during the working day; replies from you "
        "arrive in about `4 minutes`, theirs in nine. When it turned, in the spring, the repairs came "
        "from both sides, and [the evidence](https://example.com/ref) holds up. ~~Nothing~~ suggests "
        "a lasting drift.\n\n");
    QString text;
    text.reserve(bytes + paragraph.size());
    while (text.size() < bytes)
        text += paragraph;
    return text;
}

void BM_DeepAnalysisStream(benchmark::State& state)
{
    const QString text = analysisText(state.range(0));
    constexpr qsizetype chunk = 4096;
    constexpr int width = 560;
    QImage screen(width, 800, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        AnalysisProse prose;
        prose.resize(width, 800);
        for (qsizetype end = chunk; end < text.size() + chunk; end += chunk) {
            prose.setText(text.left(std::min(end, text.size())));
            const int height = prose.heightForWidth(width);
            // The view scrolled to the newest text: the screenful at its end is what gets painted.
            screen.fill(Qt::transparent);
            QPainter painter(&screen);
            painter.translate(0, -std::max(0, height - screen.height()));
            prose.document()->drawContents(&painter, QRectF(0, std::max(0, height - screen.height()), width, 800));
        }
        benchmark::DoNotOptimize(prose.paragraphCount());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_DeepAnalysisStream)
    ->Arg(75 * 1024)
    ->Arg(150 * 1024)
    ->Arg(300 * 1024)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

void BM_InlineMarkdownParagraph(benchmark::State& state)
{
    const QString paragraph = analysisText(state.range(0)).replace(QLatin1Char('\n'), QLatin1Char(' '));
    for (auto _ : state)
        benchmark::DoNotOptimize(InlineMarkdown::parse(paragraph));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_InlineMarkdownParagraph)->Arg(4 * 1024)->Arg(64 * 1024)->Complexity(benchmark::oN);

// A memory-lane reply with `count` quotes of a sentence to a short paragraph each.
QByteArray memoryLaneReply(int count)
{
    const QString sentence = QStringLiteral("Thank you for waiting up for me last night, it meant more than I said. ");
    QJsonArray memories;
    for (int i = 0; i < count; ++i)
        memories.append(QJsonObject {{QStringLiteral("excerpt"), sentence.repeated(1 + i % 4)},
            {QStringLiteral("sender_role"), i % 2 ? QStringLiteral("partner") : QStringLiteral("user")},
            {QStringLiteral("state"), i % 3 ? QStringLiteral("affection") : QStringLiteral("repair")},
            {QStringLiteral("ts_ms"), 1709550000000.0 + 86400000.0 * i}});
    const QJsonObject reply {
        {QStringLiteral("summary_stats"),
            QJsonObject {{QStringLiteral("message_count_total"), 5000}, {QStringLiteral("affection_messages"), 1234},
                {QStringLiteral("active_days"), 301}}},
        {QStringLiteral("positive_memories"), memories}};
    return QJsonDocument(reply).toJson(QJsonDocument::Compact);
}

// From a ready model to the memory tab's first screenful painted in the dossier's scrolling frame
// (the narrow panel of a 1,100-point window).
void BM_MemoryLaneOpen(benchmark::State& state)
{
    test::StandInService service;
    service.on("GET", QStringLiteral("/metrics/memory-lane"),
        test::StandInReply::json(200, memoryLaneReply(int(state.range(0)))));
    QuorvelAPI client(service.baseUrl());
    MemoryLaneModel model(client);
    test::runTask(model.load(QStringLiteral("bench"), true));
    for (auto _ : state) {
        QScrollArea scroll;
        scroll.setWidgetResizable(true);
        scroll.resize(800, 760);
        scroll.setWidget(new MemoryLaneView(model, 780, QStringLiteral("Sam")));
        scroll.show();
        QApplication::processEvents();
        const QImage screen = scroll.grab().toImage();
        benchmark::DoNotOptimize(screen.constBits());
        if (const auto* grid = scroll.widget()->findChild<MemoryQuoteGrid*>())
            state.counters["quotes made"] = grid->builtCount();
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_MemoryLaneOpen)->Arg(50)->Arg(500)->Unit(benchmark::kMillisecond);

// A report chat reply of about `bytes` of text in one paragraph, with `suggestions` suggested questions.
QByteArray chatReply(qsizetype bytes, int suggestions)
{
    QJsonArray questions;
    for (int i = 0; i < suggestions; ++i)
        questions.append(QStringLiteral("Who replies faster on day %1?").arg(i));
    return QJsonDocument(QJsonObject {{QStringLiteral("response"), analysisText(bytes).replace(u'\n', u' ')},
                             {QStringLiteral("suggestedQuestions"), questions}})
        .toJson(QJsonDocument::Compact);
}

// A measured answer of `claims` claims of a sentence, each with a citation.
QByteArray measuredReply(int claims)
{
    QJsonArray list;
    for (int i = 0; i < claims; ++i)
        list.append(QJsonObject {{QStringLiteral("text"), QStringLiteral("You reply in %1 minutes on average.").arg(i)},
            {QStringLiteral("citations"),
                QJsonArray {QJsonObject {{QStringLiteral("id"), QStringLiteral("m%1").arg(i)},
                    {QStringLiteral("summary"), QStringLiteral("Reply time")}}}}});
    return QJsonDocument(
        QJsonObject {{QStringLiteral("status"), QStringLiteral("answered")}, {QStringLiteral("claims"), list}})
        .toJson(QJsonDocument::Compact);
}

// From a question asked to its answer shown in the chat panel, then the panel narrowed and widened
// again as a window resize does, each step laid out and painted.
void chatAnswerShown(benchmark::State& state, const QByteArray& ask, const QByteArray& chat)
{
    test::StandInService service;
    service.on("GET", QStringLiteral("/csrf-token"), test::StandInReply::json(200, R"({"csrfToken":"t"})"));
    service.on("POST", QStringLiteral("/quorvel/job/bench/ask"),
        ask.isEmpty() ? test::StandInReply::json(404, "{}") : test::StandInReply::json(200, ask));
    if (!chat.isEmpty())
        service.on("POST", QStringLiteral("/quorvel/report-chat"), test::StandInReply::json(200, chat));
    QuorvelAPI client(service.baseUrl());
    qv::bench::WindowThreadCost cost;
    for (auto _ : state) {
        ReportChatModel model {ReportInsightsAPI(client)};
        QScrollArea scroll;
        scroll.setWidgetResizable(true);
        scroll.resize(700, 760);
        auto* panel = new ReportChatPanel(model, QStringLiteral("bench"), 640);
        scroll.setWidget(panel);
        scroll.show();
        QApplication::processEvents();
        qv::bench::WindowThreadCost::Run run(cost);
        // Whatever the texts still lay out, turn by turn, until none grows.
        const auto laidOut = [panel] {
            for (qint64 shown = -1, now = 0; shown != now; QApplication::processEvents()) {
                shown = now;
                now = 0;
                for (const ReadingText* text : panel->findChildren<ReadingText*>())
                    now += text->document()->characterCount();
            }
        };
        test::runTask(model.ask(QStringLiteral("How fast do we reply?"), QStringLiteral("bench")));
        laidOut();
        for (double width : {640.0, 480.0, 640.0}) {
            panel->setPageWidth(width);
            QApplication::processEvents();
            laidOut();
            const QImage screen = scroll.grab().toImage();
            benchmark::DoNotOptimize(screen.constBits());
        }
        run.end();
        state.counters["texts made"] = double(panel->findChildren<ReadingText*>().size());
        state.counters["notices"]
            = double(std::count_if(model.turns().cbegin(), model.turns().cend(), [](const ReportChatModel::Turn& turn) {
                  return turn.body.kind == ReportChatModel::Turn::Body::Kind::notice;
              }));
    }
    cost.report(state);
}

void BM_ChatAnswerShown(benchmark::State& state)
{
    chatAnswerShown(state, {}, chatReply(state.range(0), 20'000));
}
BENCHMARK(BM_ChatAnswerShown)->Arg(16 * 1024)->Arg(256 * 1024)->Arg(4 << 20)->Unit(benchmark::kMillisecond);

// A whole-report reply of 40,000 characters that no reader expects, shown, then narrowed and widened
// again: 0, letters alternating two directions without a break; 1, a letter and a line feed over and
// over; 2, emoji joined by zero-width joiners.
void BM_ChatReplyContent(benchmark::State& state)
{
    QString response;
    if (state.range(0) == 0)
        response = test::alternating(40'000);
    else if (state.range(0) == 1)
        response = QStringLiteral("a\n").repeated(20'000);
    else
        response = QString::fromUtf8("\U0001F469\u200D\U0001F467\u200D").repeated(6'666);
    chatAnswerShown(
        state, {}, QJsonDocument(QJsonObject {{QStringLiteral("response"), response}}).toJson(QJsonDocument::Compact));
}
BENCHMARK(BM_ChatReplyContent)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_MeasuredAnswerShown(benchmark::State& state)
{
    chatAnswerShown(state, measuredReply(int(state.range(0))), {});
}
BENCHMARK(BM_MeasuredAnswerShown)->Arg(10)->Arg(1'000)->Arg(50'000)->Unit(benchmark::kMillisecond);

// A deep analysis of `bytes` without a line break streamed in 16 KB pieces into its tab on screen,
// from the request to the finished text shown.
void BM_DeepAnalysisOneLine(benchmark::State& state)
{
    const QByteArray piece = analysisText(16 * 1024).replace(u'\n', u' ').toUtf8().left(16 * 1024);
    test::StandInService service;
    service.on("GET", QStringLiteral("/csrf-token"), test::StandInReply::json(200, R"({"csrfToken":"t"})"));
    service.on("POST", QStringLiteral("/quorvel/analyze-with-llm"),
        test::StandInReply::stream(
            QList<QByteArray>(qsizetype(state.range(0) / piece.size()), piece), {}, "text/plain; charset=utf-8"));
    QuorvelAPI client(service.baseUrl());
    for (auto _ : state) {
        DeepAnalysisModel model(client);
        QScrollArea scroll;
        scroll.setWidgetResizable(true);
        scroll.resize(700, 760);
        scroll.setWidget(new DeepAnalysisView(model, QStringLiteral("bench"), 120, 0.5, 640));
        scroll.show();
        QApplication::processEvents();
        model.start(QStringLiteral("bench"), 120, 0.5);
        while (model.state().kind == DeepAnalysisModel::State::Kind::running)
            QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
        QApplication::processEvents();
        const QImage screen = scroll.grab().toImage();
        benchmark::DoNotOptimize(screen.constBits());
        state.counters["text kept"] = double(model.text().size());
    }
}
BENCHMARK(BM_DeepAnalysisOneLine)->Arg(256 * 1024)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

// A deep analysis of 99,000 characters that no reader expects, streamed into its tab on screen until
// all of it is laid out and painted: 0, a run alternating a Latin and a Hebrew letter without a
// space (an item of its own to Qt at every letter); 1, a letter and a line feed over and over
// (49,500 paragraphs). Beside the window thread's time, its longest stretch without a turn.
void BM_DeepAnalysisContent(benchmark::State& state)
{
    QString text;
    if (state.range(0) == 0) {
        text = test::alternating(99'000);
    } else {
        text = QStringLiteral("a\n").repeated(49'500);
    }
    const QByteArray bytes = text.toUtf8();
    QList<QByteArray> pieces;
    for (qsizetype at = 0; at < bytes.size(); at += 16 * 1024)
        pieces.append(bytes.mid(at, 16 * 1024));
    test::StandInService service;
    service.on("GET", QStringLiteral("/csrf-token"), test::StandInReply::json(200, R"({"csrfToken":"t"})"));
    service.on("POST", QStringLiteral("/quorvel/analyze-with-llm"),
        test::StandInReply::stream(pieces, {}, "text/plain; charset=utf-8"));
    QuorvelAPI client(service.baseUrl());
    qv::bench::WindowThreadCost cost;
    for (auto _ : state) {
        DeepAnalysisModel model(client);
        QScrollArea scroll;
        scroll.setWidgetResizable(true);
        scroll.resize(700, 760);
        auto* view = new DeepAnalysisView(model, QStringLiteral("bench"), 120, 0.5, 640);
        scroll.setWidget(view);
        scroll.show();
        QApplication::processEvents();
        qv::bench::WindowThreadCost::Run run(cost);
        model.start(QStringLiteral("bench"), 120, 0.5);
        while (model.state().kind == DeepAnalysisModel::State::Kind::running)
            QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
        // Whatever the view still lays out after the last chunk, turn by turn.
        for (int shown = -1; shown != view->prose()->document()->characterCount();) {
            shown = view->prose()->document()->characterCount();
            QApplication::processEvents();
        }
        scroll.verticalScrollBar()->setValue(scroll.verticalScrollBar()->maximum());
        const QImage screen = scroll.grab().toImage();
        run.end();
        benchmark::DoNotOptimize(screen.constBits());
        state.counters["text kept"] = double(model.text().size());
    }
    cost.report(state);
}
BENCHMARK(BM_DeepAnalysisContent)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace
