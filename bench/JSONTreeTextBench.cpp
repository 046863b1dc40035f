// The analyzer sheet's tree over a metric whose notes are long texts that change script at every
// letter (seven texts of 5,000 Latin and Hebrew letter pairs, each at the report's text bound):
// opening it, laid out at the widths a sheet asks and its first screenful painted, as the tree does
// it, and as it was done before, with the whole bounding rectangle of every text at each width.

#include "BenchClock.h"

#include "ui/design/BreakRule.h"
#include "ui/design/Vitrel.h"
#include "ui/dossier/AnalyzerDetailSheet.h"
#include "ui/dossier/JSONTreeView.h"

#include <benchmark/benchmark.h>

#include <cmath>

#include <QFontMetricsF>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QPainter>

namespace {

using namespace qv;

constexpr int sheetWidth = 560;
constexpr int screenHeight = 460;

QJsonArray longNotes(int count = 7)
{
    QJsonArray notes;
    for (int i = 0; i < count; ++i)
        notes.append(QString(QStringLiteral("a\u05D0")).repeated(5'000));
    return notes;
}

void BM_JSONTreeLongTextsOpen(benchmark::State& state)
{
    const JSONValue value(QJsonValue(QJsonObject {{QStringLiteral("notes"), longNotes()}}));
    QImage screen(sheetWidth, screenHeight, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        JSONTreeView view(value);
        view.sizeHint();
        view.resize(sheetWidth, view.heightForWidth(sheetWidth));
        view.render(&screen, QPoint(), QRegion(0, 0, sheetWidth, screenHeight));
        benchmark::DoNotOptimize(view.rows().size());
    }
}
BENCHMARK(BM_JSONTreeLongTextsOpen)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

// The same opening done as before: every text through the break rule and its bounding rectangle at
// each of the two widths, then the texts of the first screenful drawn whole.
void BM_JSONTreeLongTextsOpenMeasuringEvery(benchmark::State& state)
{
    const QJsonArray notes = longNotes();
    const QFont font = Vitrel::Typography::body(Vitrel::Typography::proseSm);
    constexpr int flags = Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop;
    QImage screen(sheetWidth, screenHeight, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        std::vector<QString> shown;
        std::vector<double> heights;
        for (const int width : {480, sheetWidth}) {
            shown.clear();
            heights.clear();
            for (const QJsonValue& note : notes) {
                shown.push_back(BreakRule::laidOut(note.toString()));
                heights.push_back(std::ceil(QFontMetricsF(font)
                                                .boundingRect(QRectF(0, 0, width - 12 - 14, 1e9), flags, shown.back())
                                                .height()));
            }
        }
        QPainter p(&screen);
        p.setFont(font);
        double y = 20;
        for (size_t i = 0; i < shown.size() && y < screenHeight; ++i) {
            p.drawText(QRectF(26, y, sheetWidth - 26, heights[i]), flags, shown[i]);
            y += heights[i] + 8;
        }
        benchmark::DoNotOptimize(y);
    }
}
BENCHMARK(BM_JSONTreeLongTextsOpenMeasuringEvery)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

// The analyzer detail sheet itself over a metric whose notes are 7 or 200 such texts (the second the
// size of a 3.4 MB reply), opened at its smallest size and painted once; the window thread's CPU time
// per opening is the counter.
void BM_AnalyzerSheetLongNotesOpen(benchmark::State& state)
{
    AnalyzerResult analyzer;
    analyzer.key = QStringLiteral("turn_taking");
    analyzer.label = QStringLiteral("Turn taking");
    analyzer.data = JSONValue(QJsonValue(QJsonObject {{QStringLiteral("notes"), longNotes(int(state.range(0)))}}));
    QImage screen(AnalyzerDetailSheet::sheetMinimumWidth, AnalyzerDetailSheet::sheetMinimumHeight,
        QImage::Format_ARGB32_Premultiplied);
    double cpu = 0;
    for (auto _ : state) {
        const double from = bench::threadCpuMs();
        AnalyzerDetailSheet sheet(analyzer);
        sheet.resize(screen.size());
        sheet.show();
        sheet.render(&screen);
        cpu += bench::threadCpuMs() - from;
    }
    state.counters["threadCpuMs"] = benchmark::Counter(cpu / double(state.iterations()));
}
BENCHMARK(BM_AnalyzerSheetLongNotesOpen)->Arg(7)->Arg(200)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

} // namespace
