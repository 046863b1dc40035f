/*
 * Builds chart scenes from generated series that look like daily report percentages. dailySeries
 * makes the data, youLine and themLine give the two sides their look, and dateChart sets up a view
 * with a date axis. Each sample's function adds its marks to the view's scene, calls relayout, and
 * after that does whatever depends on the laid-out scales, such as the reveal position or a hover.
 * Nothing is drawn up until a sample's make function runs; chartSamples itself just returns the
 * list to its caller.
 */
#include "GalleryCharts.h"

#include "core/design/ChartTicks.h"
#include "core/design/NumberFormat.h"
#include "ui/design/SignalLegend.h"
#include "ui/design/Vitrel.h"
#include "ui/design/chart/ChartView.h"

#include <cmath>
#include <random>

#include <QBoxLayout>
#include <QCoreApplication>
#include <QLabel>
#include <QMouseEvent>

namespace qv::gallery {

namespace {

constexpr qint64 start = 1'704'067'200'000; // 2024-01-01 UTC

// A daily share (percent) of one behaviour label: a slow wave with noise and silent days.
ChartSeries dailySeries(int days, double base, double swing, unsigned seed, int silenceFrom = -1, int silenceDays = 0)
{
    // The seed feeds the noise and also shifts the wave's phase below, so two series with
    // neighbouring seeds do not rise and fall together.
    std::mt19937 random(seed);
    std::normal_distribution<double> noise(0, swing * 0.25);
    ChartSeries s;
    for (int d = 0; d < days; ++d) {
        // The silent span is half-open: silenceFrom 24 with silenceDays 6 silences days 24 to 29.
        // The default of -1 turns it off.
        const bool silent = silenceFrom >= 0 && d >= silenceFrom && d < silenceFrom + silenceDays;
        // The noise is drawn on silent days too, so adding a gap leaves the values after it
        // unchanged. The wave repeats about every 57 days (2π × 9), and the result is held at zero
        // or above because it stands for a share.
        const double v = std::max(0.0, base + swing * std::sin(d / 9.0 + seed) + noise(random));
        // A silent day still gets a point at its date, with the missing marker in place of a
        // value, so the gap keeps its true width on the axis.
        s.append(double(start + d * ChartTicks::dayMs), silent ? ChartSeries::missing : v);
    }
    return s;
}

// The caller adds its marks and then calls relayout; the view comes back without any. The values
// are already percentages, so the axis format appends the sign without multiplying.
ChartView* dateChart()
{
    auto* view = new ChartView;
    view->scene().xAxis().kind = ChartAxis::Kind::Date;
    view->scene().xAxis().intervals = 6;
    view->scene().yAxis().format = [](double v) { return Vitrel::formatNumber(v) + QLatin1Char('%'); };
    view->setFixedHeight(240);
    return view;
}

LineMark::Style youLine()
{
    LineMark::Style s;
    s.color = Vitrel::Palette::you;
    s.width = VitrelChart::leadWidth;
    s.opacity = VitrelChart::youOpacity;
    return s;
}

// Differs from youLine in width and opacity as well as by its dash, so the two sides can be told
// apart without relying on colour.
LineMark::Style themLine()
{
    LineMark::Style s;
    s.color = Vitrel::Palette::them;
    s.width = VitrelChart::pairWidth;
    s.opacity = VitrelChart::themOpacity;
    s.dash = {VitrelChart::partnerDash[0], VitrelChart::partnerDash[1]};
    return s;
}

} // namespace

std::vector<Sample> chartSamples()
{
    std::vector<Sample> out;
    out.push_back({QStringLiteral("chart-lines-gaps"),
        [] {
            auto* view = dateChart();
            // Both sides fall silent on the same days, 24 to 29, so the two gaps line up.
            view->scene().addLine(dailySeries(60, 12, 5, 1, 24, 6), youLine(), QStringLiteral("You"));
            view->scene().addLine(dailySeries(60, 9, 4, 2, 24, 6), themLine(), QStringLiteral("Them"));
            view->relayout();
            return view;
        },
        640});
    out.push_back({QStringLiteral("chart-area-glow-head"),
        [] {
            auto* view = dateChart();
            // Each series is kept in a variable because its area and its line are both drawn from
            // it; separate data would let the line leave the area's edge.
            const ChartSeries you = dailySeries(120, 14, 6, 3);
            const ChartSeries them = dailySeries(120, 10, 5, 4);
            AreaMark::Style area;
            area.color = Vitrel::Palette::you;
            // Smoothing is set on the areas and again on both lines below. If one of a pair lost
            // it, the line would no longer follow the top of its area.
            area.smoothed = true;
            view->scene().addArea(you, area);
            area.color = Vitrel::Palette::them;
            view->scene().addArea(them, area);
            LineMark::Style y = youLine();
            y.smoothed = true;
            y.glow = true;
            y.head = true;
            LineMark::Style t = themLine();
            t.smoothed = true;
            t.head = true;
            view->scene().addLine(you, y, QStringLiteral("You"));
            view->scene().addLine(them, t, QStringLiteral("Them"));
            RuleMark::Style playhead;
            playhead.color = withOpacity(Vitrel::Palette::accent, VitrelChart::playheadOpacity);
            // Day 78 of the 120, which is 19 March 2024. The playhead rule and the reveal share
            // this one value, so they cannot drift apart.
            const double at = double(start + 78 * ChartTicks::dayMs);
            view->scene().addRule(RuleMark::Orientation::Vertical, at, playhead);
            view->relayout();
            view->setRevealX(at);
            return view;
        },
        640});
    out.push_back({QStringLiteral("chart-bars-rules-bands"),
        [] {
            // Made without dateChart because x here is a bar's index, not a date.
            auto* view = new ChartView;
            view->setFixedHeight(220);
            std::vector<BarMark::Bar> bars;
            // Heights run from 20 at i = 0 to about 62 at i = 2 (20 + 29.6 + 12), so the threshold
            // of 45 has bars on both sides of it. Odd bars bring their own colour; even ones carry
            // an invalid QColor, and the style below names the "you" colour.
            for (int i = 0; i < 16; ++i)
                bars.push_back({double(i), 20 + 30 * std::abs(std::sin(i * 0.7)) + (i % 3) * 6, 0,
                    i % 2 ? Vitrel::Palette::them : QColor()});
            BandMark::Style band;
            band.fill = colorFromLabHex(0xF4F3F1, 0.04);
            band.label = QStringLiteral("PHASE 2  DRIFT");
            band.font = Vitrel::Typography::mono(8.5, QFont::DemiBold);
            band.labelColor = Vitrel::Palette::textTertiary;
            // The half steps put the band's edges between bars, so it spans bars 6 to 10 whole.
            view->scene().addBand(5.5, 10.5, band);
            BarMark::Style style;
            style.color = Vitrel::Palette::you;
            style.width = 14;
            style.radius = 3;
            view->scene().addBars(bars, style);
            RuleMark::Style threshold;
            threshold.color = withOpacity(Vitrel::Palette::caution, 0.7);
            threshold.dash = {2, 4};
            view->scene().addRule(RuleMark::Orientation::Horizontal, 45, threshold);
            RuleMark::Style marker;
            marker.color = withOpacity(Vitrel::Palette::cool, 0.8);
            marker.label = QStringLiteral("Turning point");
            marker.font = Vitrel::Typography::mono(10, QFont::Medium);
            view->scene().addRule(RuleMark::Orientation::Vertical, 12, marker);
            // Half a step beyond the first and last index leaves room for the full width of bars 0
            // and 15; limits of 0 and 15 would put their centres on the edges.
            view->scene().xAxis().min = -0.5;
            view->scene().xAxis().max = 15.5;
            view->relayout();
            return view;
        },
        640});
    out.push_back({QStringLiteral("chart-hover-readout"),
        [] {
            auto* box = new QWidget;
            auto* column = new QVBoxLayout(box);
            column->setContentsMargins(0, 0, 0, 0);
            column->addWidget(new VitrelUI::SignalLegend);
            auto* view = dateChart();
            LineMark::Style y = youLine();
            y.endDot = true;
            LineMark::Style t = themLine();
            t.endDot = true;
            view->scene().addLine(dailySeries(45, 20, 8, 5), y, QStringLiteral("Warmth \u00B7 you"));
            view->scene().addLine(dailySeries(45, 14, 6, 6, 30, 4), t, QStringLiteral("Warmth \u00B7 them"));
            view->relayout();
            column->addWidget(view);
            // A read-out like the screens build from hitsAt(): the hovered day and each value.
            view->resize(640, 240);
            // The view is not on screen yet, so it has been given its size by hand. This second
            // layout brings the x scale to that width before the pointer position is computed from
            // it.
            view->relayout();
            const double at = double(start + 20 * ChartTicks::dayMs);
            // The pointer's x is mapped from day 20 through the scale, so the hover lands on that
            // day at whatever width the plot has. Day 20 lies before the second series' gap at
            // days 30 to 33, so both series have a value there.
            QMouseEvent move(QEvent::MouseMove, QPointF(view->scene().xScale().map(at), 100), QPointF(), Qt::NoButton,
                Qt::NoButton, Qt::NoModifier);
            // sendEvent delivers at once, which lets the event live on the stack and lets hoverX()
            // be read straight afterwards. The loop below dereferences that optional without a
            // check, so the move has to fall inside the plot.
            QCoreApplication::sendEvent(view, &move);
            QString text;
            // Takes hits up to three days from the hovered x and writes one line for each, with
            // the value to one decimal. The last line break is trimmed when the label is made.
            for (const ChartHit& hit : view->scene().hitsAt(*view->hoverX(), 3.0 * ChartTicks::dayMs))
                text += hit.label + QStringLiteral("  ") + QString::number(hit.y, 'f', 1) + QStringLiteral("%\n");
            auto* readout = new QLabel(text.trimmed());
            readout->setTextFormat(Qt::PlainText);
            readout->setFont(Vitrel::Typography::mono(11));
            QPalette palette = readout->palette();
            palette.setColor(QPalette::WindowText, Vitrel::Palette::textSecondary);
            readout->setPalette(palette);
            column->addWidget(readout);
            return box;
        },
        640});
    // 142 labels with two sides of 730 days each come to 284 lines and 207,320 points, a load for
    // trying the chart at size.
    out.push_back({QStringLiteral("chart-signal-lab-200k"),
        [] {
            auto* view = dateChart();
            view->setFixedHeight(450);
            for (int label = 0; label < 142; ++label) {
                for (int side = 0; side < 2; ++side) {
                    // Starting from the two styles keeps the dash on the second side; width,
                    // opacity and colour are then replaced.
                    LineMark::Style s = side ? themLine() : youLine();
                    s.width = 0.9;
                    s.opacity = 0.95;
                    // Hue goes round the wheel once over the labels, and both sides of a label
                    // share it, the second one paler. Dividing by 142 keeps the hue below 1, as
                    // fromHsvF requires.
                    s.color = QColor::fromHsvF(float(label) / 142.0f, side ? 0.45f : 0.6f, 0.95f);
                    // label * 2 + side gives each line its own seed, 0 to 283. The base steps
                    // through twelve levels, from 2 to 18.5, to spread the lines over the height.
                    view->scene().addLine(dailySeries(730, 2 + (label % 12) * 1.5, 1.5, unsigned(label * 2 + side)), s);
                }
            }
            view->relayout();
            return view;
        },
        800});
    return out;
}

} // namespace qv::gallery
