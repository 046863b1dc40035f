// The signal lab's samples: the lab wide and narrow, part-way through its reveal, with a hover
// read-out, with the finder's sheet, with nothing chosen, and the public sample report page; and the
// lab's chart alone with twelve raw lines of eleven years part-way through its reveal and complete.

#include "Gallery.h"

#include "core/signallab/SampleReport.h"
#include "core/signallab/SignalLabData.h"
#include "ui/signallab/Lab.h"
#include "ui/signallab/LabPieces.h"
#include "ui/signallab/SampleReportView.h"
#include "ui/signallab/SampleRibbonChart.h"
#include "ui/signallab/SignalLabChart.h"
#include "ui/signallab/SignalLabChips.h"
#include "ui/signallab/SignalLabFinder.h"
#include "ui/signallab/SignalLabView.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QResizeEvent>

#include <cmath>

namespace qv::gallery {

namespace {

// The public sample's progression with two turning points, so phases and markers show.
SignalLabData sampleLab()
{
    // The path is in the resources built into the program. If it can't be opened the lab gets
    // empty data, and the other samples are still drawn.
    QFile file(QStringLiteral(":/public-sample-chart-data.json"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
    // Times are milliseconds since 1970 in UTC, each at midnight.
    const QList<SignalLabData::TurningPoint> turns {
        {1'688'169'600'000, SignalLabData::TurningPoint::Direction::strain}, // 2023-07-01
        {1'698'796'800'000, SignalLabData::TurningPoint::Direction::recovery}, // 2023-11-01
    };
    // A missing progression, or one that fromProgression declines, ends in the same empty data as
    // a file that can't be opened.
    return SignalLabData::fromProgression(
        root.value(QStringLiteral("progression")).toObject(), QStringLiteral("Nora"), QStringLiteral("Eli"), turns)
        .value_or(SignalLabData());
}

SignalLabInputs readerInputs()
{
    SignalLabInputs in;
    in.title = QStringLiteral("Watch how this relationship changed.");
    in.source = QStringLiteral("Every message in this read, measured for both of you");
    // The gallery never shows the lab, so nothing starts its reveal or background work.
    in.startsFinished = true;
    return in;
}

// The gallery draws without showing anything, so the lab is told its size before it is drawn (on
// screen its first resize does this) and picks its wide or narrow frame then.
void sizeLab(SignalLabView& view, int width, int height)
{
    // Read before the resize, because the event has to carry the old size as well as the new one.
    const QSize before = view.size();
    view.resize(width, height);
    // Qt holds back the resize event of a widget that is not shown, so it is made by hand.
    // sendEvent delivers it before returning, which is why it can live on the stack.
    QResizeEvent event(QSize(width, height), before);
    QCoreApplication::sendEvent(&view, &event);
}

// A lab of the given size, its state set by `prepare`.
QWidget* lab(
    int width, int height, std::function<void(SignalLabView&)> prepare = {}, SignalLabInputs in = readerInputs())
{
    auto* view = new SignalLabView(sampleLab(), std::move(in));
    // Only the height is fixed; the width stays free for whoever draws the sample.
    view->setFixedHeight(height);
    sizeLab(*view, width, height);
    // Must come before `prepare`, which may set the reveal back to a point part-way; finishing
    // afterwards would undo that.
    view->state().finishReveal();
    if (prepare)
        prepare(*view);
    return view;
}

// Six signals for both people, a raw reading a day for eleven years, with silent stretches.
SignalLabChart::Inputs twelveRawLines(double progress)
{
    constexpr int days = 4000;
    const double start = 1'388'534'400'000; // 2014-01-01 UTC
    SignalLabChart::Inputs in;
    for (int i = 0; i < 12; ++i) {
        SignalLabMath::Line line;
        line.id = QStringLiteral("label%1:%2").arg(i / 2).arg(i % 2);
        line.name = QStringLiteral("Person \u00B7 Signal %1").arg(i / 2);
        line.signal.label = QStringLiteral("label%1").arg(i / 2);
        line.side = i % 2 ? SignalLabMath::Side::partner : SignalLabMath::Side::you;
        line.slot = i / 2;
        // Needs the side and slot set just above.
        line.tone = SignalLabMath::tone(line.side, line.slot);
        for (int d = 0; d < days; ++d) {
            // The first 40 days of every fourth block in five are silent, with blocks of 300 days:
            // days 900 to 939, 2400 to 2439 and 3900 to 3939. The test does not use i, so all
            // twelve lines fall silent together.
            const bool silent = (d / 300) % 5 == 3 && d % 300 < 40;
            // The waves take away at most 5 + 3 from the base of 8, so values run from 0 to 16 and
            // the floor only catches rounding just below zero.
            const double value = std::max(0.0, 8 + 5 * std::sin(d / 60.0 + i) + 3 * std::sin(d * 2.3 + i * 0.7));
            // A silent day still gets a point, without a value, and a count and denominator follow
            // for it too, so position d means the same day in all three lists.
            line.points.append({start + d * SignalLabMath::day, silent ? std::nullopt : std::optional(value), d});
            line.counts.append(qint64(value));
            line.denominators.append(100);
        }
        in.lines.append(line);
    }
    in.range = {start, start + days * SignalLabMath::day, {}};
    in.smoothed = false;
    in.live = progress < 1;
    in.progress = progress;
    // Part-way, the cutoff lies the same fraction along the range: 0.35 of 4000 days is day 1400,
    // past the first silent stretch but before the second.
    in.cutoff = in.live ? in.range.min + (in.range.max - in.range.min) * progress : in.range.max;
    // Matches the first stretch the loop leaves empty; day 940 is the first with a reading again.
    // A change to the pattern above has to be repeated here.
    in.silences = {{start + 900 * SignalLabMath::day, start + 940 * SignalLabMath::day, 40}};
    return in;
}

} // namespace

std::vector<Sample> signalLabSamples()
{
    std::vector<Sample> out;
    for (const double progress : {0.35, 0.7, 1.0}) {
        // The lines are built inside the closure, so their 48,000 points are made only when this
        // sample is drawn, not when it is listed.
        out.push_back({QStringLiteral("signallab-chart-twelve-raw-%1").arg(int(progress * 100)),
            [progress] {
                auto* chart = new SignalLabChart;
                chart->setFixedHeight(560);
                chart->setInputs(twelveRawLines(progress));
                return chart;
            },
            1180});
    }
    // The lab's width repeats the sample's own width in each of these, so the frame it picks suits
    // the width it is pictured at.
    out.push_back({QStringLiteral("signallab-wide"), [] { return lab(1180, 760); }, 1180});
    out.push_back({QStringLiteral("signallab-narrow"), [] { return lab(760, 760); }, 760});
    out.push_back({QStringLiteral("signallab-compact"), [] { return lab(420, 720); }, 420});
    out.push_back({QStringLiteral("signallab-mid-reveal"),
        [] { return lab(1180, 760, [](SignalLabView& v) { v.state().showRevealAt(0.45); }); }, 1180});
    out.push_back({QStringLiteral("signallab-hover"),
        [] {
            return lab(1180, 760, [](SignalLabView& v) {
                // The reveal is finished again after the change to raw readings, so whatever that
                // change does to it, the hover lands on a finished chart.
                v.state().setSmoothed(false);
                v.state().finishReveal();
                v.state().setHover(1'694'736'000'000); // 2023-09-15
            });
        },
        1180});
    out.push_back({QStringLiteral("signallab-focus-window"),
        [] {
            return lab(1180, 760, [](SignalLabView& v) {
                v.state().setPreset(QStringLiteral("last_6_months"));
                v.state().toggleOverlay(QStringLiteral("silences"));
                // Read after the preset and overlay are set; value(0) gives a default value
                // instead of failing when nothing is selected.
                v.state().setFocus(v.state().selected().value(0));
                v.state().finishReveal();
            });
        },
        1180});
    // The data is loaded as in the other samples; only the selection is emptied.
    out.push_back({QStringLiteral("signallab-empty"),
        [] { return lab(1180, 720, [](SignalLabView& v) { v.state().setSelected({}); }); }, 1180});
    out.push_back({QStringLiteral("signallab-finder-sheet"),
        [] {
            // The sheet's content as the narrow lab presents it.
            auto* host = new LabPieces::Panel(0, Lab::bg, QColor());
            host->setFixedHeight(620);
            auto* column = new QVBoxLayout(host);
            column->setContentsMargins(0, 0, 0, 0);
            column->setSpacing(0);
            // The lab is here for its state, which the head and finder below both work on. It is
            // hidden and kept out of the column, and the host owns it, so the state is there while
            // the sheet is drawn.
            auto* view = new SignalLabView(sampleLab(), readerInputs(), host);
            view->hide();
            auto* head = new SignalLabFinderHead(view->state(), true);
            head->setContentsMargins(16, 16, 16, 12);
            column->addWidget(head);
            auto* finder = new SignalLabFinder(view->state(), SignalLabState::maxVisible, [] {});
            finder->setQuery(QStringLiteral("re"));
            // The stretch gives the finder all the height the head leaves of the 620.
            column->addWidget(finder, 1);
            return host;
        },
        420});
    out.push_back({QStringLiteral("signallab-sample-ribbons"),
        [] {
            const auto report = SampleReport::load();
            auto* box = new QWidget;
            auto* column = new QVBoxLayout(box);
            column->setContentsMargins(0, 0, 0, 0);
            column->setSpacing(16);
            // Without a report the box stays empty, but the gallery still gets a widget.
            if (report)
                for (const SampleReport::Section& section : report->sections)
                    for (const SampleReport::Chart& chart : report->charts(section.id))
                        column->addWidget(new SampleRibbonChart(chart, report->chartDates));
            return box;
        },
        720});
    out.push_back({QStringLiteral("signallab-sample-page"),
        [] {
            const auto report = SampleReport::load();
            // The plain widget stands in when the report can't be loaded, so the pointer is valid
            // for the call below and for the gallery.
            QWidget* page = report ? static_cast<QWidget*>(new SampleReportView(*report)) : new QWidget;
            page->setFixedHeight(1500);
            return page;
        },
        1100});
    out.push_back({QStringLiteral("signallab-sample-preview"),
        [] {
            const auto report = SampleReport::load();
            return report ? SampleReportView::preview(*report) : new QWidget;
        },
        800});
    return out;
}

// A const at namespace level is private to its source file, so the same name can be used in the
// other gallery files.
const GalleryPages pages(&signalLabSamples);

} // namespace qv::gallery
