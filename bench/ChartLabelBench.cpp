// Charts whose labels are a service's text: the exhibits' line chart with every window named, a band
// captioned and a marker labelled, and a chart scene whose axis formatter, rule and band hand on the
// text. Each is painted again and again (a frame of a draw-in), and laid out at a new width and painted
// (a step of a window being dragged), with an ordinary label, 100,000 letters without a break, and
// 100,000 letters alternating a Latin and a Hebrew letter (Qt shapes such a run as one item per letter).

#include "TwoDirections.h"

#include "ui/design/Vitrel.h"
#include "ui/design/chart/ChartScene.h"
#include "ui/exhibits/ExhibitLinePainter.h"

#include <benchmark/benchmark.h>

#include <cmath>

#include <QImage>
#include <QPainter>

namespace {

using namespace qv;

enum Content { ordinary, solid, twoDirections };

QString content(int kind)
{
    if (kind == ordinary)
        return QStringLiteral("Week of repair");
    if (kind == solid)
        return QString(100'000, QLatin1Char('m'));
    return test::alternating(100'000);
}

const char* contentName(int kind)
{
    return kind == ordinary ? "ordinary" : (kind == solid ? "100,000 letters" : "two directions");
}

constexpr int windowCount = 120;
const QSize chartSize(720, 240);

ExhibitLinePainter exhibitChart(const QString& text)
{
    TaxonomyWindows windows;
    SparseSeries values;
    for (int i = 0; i < windowCount; ++i) {
        windows.labels << text;
        values << std::optional<double>(0.05 + 0.04 * std::sin(i * 0.3));
    }
    return ExhibitLinePainter(windows, {{values, Vitrel::Palette::accent}},
        {{10, 60, QColor(0x8F, 0xCB, 0xD0, 40), text}}, ExhibitMarker {40, text}, std::nullopt, 1, false);
}

void sceneChart(ChartScene& scene, const QString& text)
{
    scene.xAxis().min = 0;
    scene.xAxis().max = windowCount - 1;
    scene.xAxis().format = [text](double) { return text; };
    scene.yAxis().format = [text](double v) { return v > 0 ? text : QStringLiteral("0"); };
    ChartSeries series;
    for (int i = 0; i < windowCount; ++i)
        series.append(i, 1 + std::sin(i * 0.3));
    LineMark::Style line;
    line.color = Vitrel::Palette::accent;
    scene.addLine(series, line);
    RuleMark::Style rule;
    rule.color = Vitrel::Palette::accent;
    rule.font = Vitrel::Typography::mono(10);
    rule.label = text;
    scene.addRule(RuleMark::Orientation::Vertical, 40, rule);
    BandMark::Style band;
    band.fill = Vitrel::Palette::accentSoft;
    band.font = Vitrel::Typography::mono(9);
    band.labelColor = Vitrel::Palette::textTertiary;
    band.label = text;
    scene.addBand(10, 60, band);
}

void BM_ExhibitChartLabelsPaint(benchmark::State& state)
{
    ExhibitLinePainter chart = exhibitChart(content(int(state.range(0))));
    QImage image(chartSize, QImage::Format_ARGB32_Premultiplied);
    chart.layout(QSizeF(chartSize));
    for (auto _ : state) {
        image.fill(Qt::black);
        QPainter p(&image);
        chart.paint(p);
    }
    state.SetLabel(contentName(int(state.range(0))));
}
BENCHMARK(BM_ExhibitChartLabelsPaint)->DenseRange(ordinary, twoDirections)->Unit(benchmark::kMicrosecond);

// Every iteration is one step of a drag: a new width, a layout and a paint.
void BM_ExhibitChartLabelsResize(benchmark::State& state)
{
    ExhibitLinePainter chart = exhibitChart(content(int(state.range(0))));
    QImage image(chartSize + QSize(64, 0), QImage::Format_ARGB32_Premultiplied);
    int step = 0;
    for (auto _ : state) {
        chart.layout(QSizeF(chartSize.width() + step++ % 64, chartSize.height()));
        image.fill(Qt::black);
        QPainter p(&image);
        chart.paint(p);
    }
    state.SetLabel(contentName(int(state.range(0))));
}
BENCHMARK(BM_ExhibitChartLabelsResize)->DenseRange(ordinary, twoDirections)->Unit(benchmark::kMicrosecond);

void BM_SceneChartLabelsPaint(benchmark::State& state)
{
    ChartScene scene;
    sceneChart(scene, content(int(state.range(0))));
    scene.setSize(QSizeF(chartSize));
    QImage image(chartSize, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        image.fill(Qt::black);
        QPainter p(&image);
        scene.paint(p);
    }
    state.SetLabel(contentName(int(state.range(0))));
}
BENCHMARK(BM_SceneChartLabelsPaint)->DenseRange(ordinary, twoDirections)->Unit(benchmark::kMicrosecond);

void BM_SceneChartLabelsResize(benchmark::State& state)
{
    ChartScene scene;
    sceneChart(scene, content(int(state.range(0))));
    QImage image(chartSize + QSize(64, 0), QImage::Format_ARGB32_Premultiplied);
    int step = 0;
    for (auto _ : state) {
        scene.setSize(QSizeF(chartSize.width() + step++ % 64, chartSize.height()));
        image.fill(Qt::black);
        QPainter p(&image);
        scene.paint(p);
    }
    state.SetLabel(contentName(int(state.range(0))));
}
BENCHMARK(BM_SceneChartLabelsResize)->DenseRange(ordinary, twoDirections)->Unit(benchmark::kMicrosecond);

} // namespace
