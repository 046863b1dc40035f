// The break rule against what the views did before it, on the texts Qt lays out slowly: 100,000
// characters of one script without a break, the same alternating a Latin and a Hebrew letter, 5,000
// emoji joined by zero-width joiners, a letter under 100,000 combining marks and 100,000 control
// characters. A wrapped text of the dossier and a reading text of the chat and the deep analysis, each
// made and measured at a column's width. Then the streamed text: a 15 MB analysis of short words cut
// into chunks as the window's thread cut it (a string per word, joined) and as the worker now cuts it
// (one piece per read). Last, a report chat of 2,000 turns asked one more question: its turns placed
// again, every one (before), or the new ones alone (now), the two measured alternately on one chat.

#include "RunTask.h"
#include "StandInService.h"
#include "TwoDirections.h"

#include "core/api/QuorvelAPI.h"
#include "core/api/TextChunker.h"
#include "core/insights/ReportChatModel.h"
#include "ui/design/BreakRule.h"
#include "ui/design/TextReflow.h"
#include "ui/design/Vitrel.h"
#include "ui/design/WrappedText.h"
#include "ui/reading/ReadingText.h"
#include "ui/reading/ReportChatPanel.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollArea>
#include <QTextCursor>
#include <QTextLayout>
#include <QVBoxLayout>

namespace {

using namespace qv;

enum Content { oneScript, twoDirections, joinedEmoji, combiningMarks, controls };

const char* contentName(int kind)
{
    static const char* names[]
        = {"one script", "two directions", "joined emoji", "combining marks", "control characters"};
    return names[kind];
}

QString content(int kind)
{
    constexpr int length = 100'000;
    QString text;
    text.reserve(length + 1);
    switch (kind) {
    case oneScript:
        for (int i = 0; i < length; ++i)
            text += QChar(u'a' + i % 26);
        break;
    case twoDirections:
        text = test::alternating(length);
        break;
    case joinedEmoji:
        text = QString::fromUtf8("\U0001F468\u200D").repeated(4'999) + QString::fromUtf8("\U0001F469");
        break;
    case combiningMarks:
        text = QStringLiteral("a");
        for (int i = 0; i < length; ++i)
            text += QChar(0x0300 + i % 0x30);
        break;
    default:
        for (int i = 0; i < length; ++i)
            text += QChar(1 + i % 8);
        break;
    }
    return text;
}

constexpr int columnWidth = 700;

// A wrapped text of the dossier shaped whole and broken into lines at the column's width: as sent
// (before) or through the rule (WrappedText now).
void wrapped(benchmark::State& state, bool old)
{
    const QString text = content(int(state.range(0)));
    const QFont font = Vitrel::Typography::body(Vitrel::Typography::proseLg);
    state.SetLabel(contentName(int(state.range(0))));
    for (auto _ : state) {
        if (old) {
            QString laid = text;
            laid.replace(QLatin1Char('\n'), QChar::LineSeparator);
            QTextLayout layout(laid, font);
            QTextOption option;
            option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
            layout.setTextOption(option);
            layout.setCacheEnabled(true);
            double y = 0;
            TextReflow::breakLines(layout, [&](QTextLine& line) {
                line.setLineWidth(columnWidth);
                line.setPosition(QPointF(0, y));
                y += line.height() + 5;
            });
            state.counters["lines"] = layout.lineCount();
        } else {
            VitrelUI::WrappedText shown(text, font, Vitrel::Palette::readingCopy, 5);
            benchmark::DoNotOptimize(shown.heightForWidth(columnWidth));
            state.counters["lines"] = shown.laidOutLines();
        }
    }
}

void BM_WrappedHardText_Old(benchmark::State& state)
{
    wrapped(state, true);
}
BENCHMARK(BM_WrappedHardText_Old)->DenseRange(oneScript, controls)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_WrappedHardText_New(benchmark::State& state)
{
    wrapped(state, false);
}
BENCHMARK(BM_WrappedHardText_New)->DenseRange(oneScript, controls)->Unit(benchmark::kMillisecond);

// The old rule of the reading texts: a zero-width space after every 1,000 characters of a run
// without a blank, whatever the run holds.
QString oldBreakable(const QString& text)
{
    QString out;
    qsizetype run = 0;
    for (const QChar c : text) {
        if ((c.isSpace() && c != QChar(0x00A0) && c != QChar(0x2007) && c != QChar(0x202F)) || c == QChar(0x200B))
            run = 0;
        else if (++run > 1'000) {
            out += QChar(0x200B);
            run = 1;
        }
        out += c;
    }
    return out;
}

// A reading text of the chat and the deep analysis made and measured at the column's width.
void reading(benchmark::State& state, bool old)
{
    const QString text = content(int(state.range(0)));
    const QFont font = Vitrel::Typography::body(13.5);
    state.SetLabel(contentName(int(state.range(0))));
    for (auto _ : state) {
        std::unique_ptr<ReadingText> shown;
        if (old) {
            shown = std::make_unique<ReadingText>(font, Vitrel::Palette::textShell, 4);
            QTextCursor cursor(shown->document());
            cursor.setBlockFormat(shown->blockFormat(0));
            cursor.setBlockCharFormat(shown->baseFormat());
            cursor.insertText(oldBreakable(text), shown->baseFormat());
        } else {
            shown.reset(ReadingText::plain(text, font, Vitrel::Palette::textShell, 4));
        }
        state.counters["height"] = shown->heightForWidth(columnWidth);
    }
}

void BM_ReadingHardText_Old(benchmark::State& state)
{
    reading(state, true);
}
BENCHMARK(BM_ReadingHardText_Old)->DenseRange(oneScript, controls)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_ReadingHardText_New(benchmark::State& state)
{
    reading(state, false);
}
BENCHMARK(BM_ReadingHardText_New)->DenseRange(oneScript, controls)->Unit(benchmark::kMillisecond);

// 15 MB of short words in one line, read 64 KB at a time as the stream reads its reply.
QByteArray longAnalysis()
{
    static const QByteArray body = [] {
        QByteArray words;
        words.reserve(15 << 20);
        while (words.size() < (15 << 20))
            words += "warm ";
        return words;
    }();
    return body;
}

// The cutting of the whole stream: on the window's thread into a string per chunk joined by the
// reader (before), or on the worker into one piece per read (now).
void streamCut(benchmark::State& state, bool old)
{
    const QByteArray body = longAnalysis();
    // What the stream reads of its reply at a time.
    constexpr qsizetype read = 65'536;
    for (auto _ : state) {
        TextChunker chunker;
        qsizetype strings = 0;
        qsizetype characters = 0;
        for (qsizetype at = 0; at < body.size(); at += read) {
            const QByteArrayView bytes = QByteArrayView(body).sliced(at, std::min(read, body.size() - at));
            if (old) {
                const QStringList chunks = chunker.feed(bytes);
                strings += chunks.size();
                characters += chunks.join(QString()).size();
            } else {
                const QString piece = chunker.feedText(bytes);
                strings += piece.isEmpty() ? 0 : 1;
                characters += piece.size();
            }
        }
        state.counters["strings"] = double(strings);
        benchmark::DoNotOptimize(characters);
    }
    state.counters["on the window's thread"] = old ? 1 : 0;
}

void BM_StreamCut15MB_Old(benchmark::State& state)
{
    streamCut(state, true);
}
BENCHMARK(BM_StreamCut15MB_Old)->Unit(benchmark::kMillisecond);

void BM_StreamCut15MB_New(benchmark::State& state)
{
    streamCut(state, false);
}
BENCHMARK(BM_StreamCut15MB_New)->Unit(benchmark::kMillisecond);

// One chat of `turns` turns; each round asks one more question twice: once placed as the panel now
// places it, once with every turn taken out of the conversation and put back as before. Each step is
// timed from the question to the panel laid out again.
void BM_ChatOneMoreQuestion(benchmark::State& state)
{
    const int turns = int(state.range(0));
    test::StandInService service;
    service.on("GET", QStringLiteral("/csrf-token"), test::StandInReply::json(200, R"({"csrfToken":"t"})"));
    service.on("POST", QStringLiteral("/quorvel/job/bench/ask"),
        test::StandInReply::json(
            200, R"({"status":"answered","claims":[{"text":"You reply in 4 minutes on average.","citations":[]}]})"));
    QuorvelAPI client(service.baseUrl());
    ReportChatModel model {ReportInsightsAPI(client)};
    QScrollArea scroll;
    scroll.setWidgetResizable(true);
    scroll.resize(700, 760);
    auto* panel = new ReportChatPanel(model, QStringLiteral("bench"), 640);
    scroll.setWidget(panel);
    scroll.show();
    QApplication::processEvents();
    for (int i = 0; i < turns / 2; ++i)
        test::runTask(model.ask(QStringLiteral("How fast do we reply?"), QStringLiteral("bench")));
    QApplication::processEvents();
    auto* conversation = panel->findChild<QWidget*>(QStringLiteral("conversation"));
    auto* placed = static_cast<QVBoxLayout*>(conversation->layout());
    const auto settle = [&] {
        QApplication::processEvents();
        panel->layout()->activate();
    };
    double oldTotal = 0;
    double newTotal = 0;
    int rounds = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        test::runTask(model.ask(QStringLiteral("And now?"), QStringLiteral("bench")));
        settle();
        newTotal += double(timer.nsecsElapsed()) / 1e6;

        timer.restart();
        test::runTask(model.ask(QStringLiteral("And then?"), QStringLiteral("bench")));
        QList<QWidget*> views;
        for (int i = 0; i < placed->count(); ++i)
            views.append(placed->itemAt(i)->widget());
        for (QWidget* view : views)
            placed->removeWidget(view);
        for (QWidget* view : views)
            placed->addWidget(view);
        settle();
        oldTotal += double(timer.nsecsElapsed()) / 1e6;
        ++rounds;
    }
    state.counters["old ms"] = oldTotal / rounds;
    state.counters["new ms"] = newTotal / rounds;
    state.counters["turns"] = double(model.turns().size());
}
BENCHMARK(BM_ChatOneMoreQuestion)->Arg(2'000)->Iterations(10)->Unit(benchmark::kMillisecond);

} // namespace
