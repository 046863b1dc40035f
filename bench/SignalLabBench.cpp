// The signal lab over ten years of daily windows and every vocabulary label: building the data set
// from the report's label progression (as the reveal does on its worker thread, with its peak
// memory), the lines of a full selection at full resolution, and the finder's sparklines with the
// overview's volume strip.

#include "core/exhibits/ExhibitDates.h"
#include "core/signallab/SignalLabData.h"
#include "core/signallab/SignalLabMath.h"
#include "core/signallab/SignalLabState.h"
#include "core/signallab/SignalLabVocabulary.h"
#include "ui/signallab/SignalLabFinder.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>

namespace {

constexpr int kTenYears = 3653;

// A label progression of `days` daily windows over all 142 labels, with per-person message and label
// counts, as a long, busy conversation's report carries it.
QJsonObject longProgression(int days)
{
    QJsonArray x;
    QJsonArray youSent;
    QJsonArray partnerSent;
    for (int d = 0; d < days; ++d) {
        x.append(qv::ExhibitDates::isoDay(1420070400000.0 + d * 86400000.0));
        youSent.append(d % 13 == 0 ? 0 : 20 + d % 9);
        partnerSent.append(18 + d % 7);
    }
    QJsonObject youCounts;
    QJsonObject partnerCounts;
    QJsonArray labels;
    int k = 0;
    for (const auto& entry : qv::SignalLabVocabulary::entries()) {
        QJsonArray you;
        QJsonArray partner;
        for (int d = 0; d < days; ++d) {
            const bool quiet = (d + k) % 11 == 0;
            you.append(quiet ? 0 : (d * 7 + k * 13) % 5 + (d > days / 2 && k % 3 == 0 ? 2 : 0));
            partner.append(quiet ? 0 : (d * 5 + k * 11) % 4);
        }
        youCounts.insert(entry.label, you);
        partnerCounts.insert(entry.label, partner);
        labels.append(QJsonObject {{"label", entry.label}});
        ++k;
    }
    return {{"x", x}, {"sender_message_counts", QJsonObject {{"you", youSent}, {"partner", partnerSent}}},
        {"by_sender_counts", QJsonObject {{"you", youCounts}, {"partner", partnerCounts}}}, {"labels", labels}};
}

const QJsonObject& tenYears()
{
    static const QJsonObject progression = longProgression(kTenYears);
    return progression;
}

const qv::SignalLabData& tenYearData()
{
    static const qv::SignalLabData data
        = qv::SignalLabData::fromProgression(tenYears(), "You", "Them", {}).value_or(qv::SignalLabData());
    return data;
}

// A /proc/self/status field in bytes.
qint64 statusBytes(const QByteArray& field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return 0;
}

void BM_SignalLabDataTenYears(benchmark::State& state)
{
    const QJsonObject& progression = tenYears();
    for (auto _ : state) {
        auto data = qv::SignalLabData::fromProgression(progression, "You", "Them", {});
        if (!data || data->library().size() != 142)
            state.SkipWithError("the data set did not build");
        benchmark::DoNotOptimize(data);
    }
    state.counters["days"] = kTenYears;
    state.counters["labels"] = 142;
}
BENCHMARK(BM_SignalLabDataTenYears)->Unit(benchmark::kMillisecond);

// A progression of 5,000 daily windows whose 43 labels are listed over and over, 5,000 entries in
// all, as a service that writes a label entry per window might send it.
void BM_SignalLabDataRepeatedLabels(benchmark::State& state)
{
    const int days = int(state.range(0));
    QJsonObject progression = longProgression(days);
    const QJsonArray vocabulary = progression.value("labels").toArray();
    QJsonArray labels;
    for (int i = 0; i < days; ++i)
        labels.append(vocabulary.at(i % 43));
    progression.insert("labels", labels);
    for (auto _ : state) {
        auto data = qv::SignalLabData::fromProgression(progression, "You", "Them", {});
        if (!data || data->library().size() != 43)
            state.SkipWithError("the data set did not build");
        benchmark::DoNotOptimize(data);
    }
    state.counters["label_entries"] = days;
}
BENCHMARK(BM_SignalLabDataRepeatedLabels)->Arg(1000)->Arg(5000)->ArgName("days")->Unit(benchmark::kMillisecond);

// A week of daily windows whose progression names `count` signals of the report's own, as a service
// that turns every phrase it counted into a signal might send it: the data set built, its sparklines
// worked out and the finder made over it, as the lab opens it.
void BM_SignalLabManyReportSignals(benchmark::State& state)
{
    const int count = int(state.range(0));
    QJsonArray x;
    QJsonArray sent;
    for (int d = 0; d < 7; ++d) {
        x.append(qv::ExhibitDates::isoDay(1420070400000.0 + d * 86400000.0));
        sent.append(20);
    }
    QJsonObject you;
    QJsonObject partner;
    for (int i = 0; i < count; ++i) {
        QString name = QStringLiteral("Said");
        for (int n = i; n > 0; n /= 26)
            name.append(QChar(u'a' + n % 26));
        QJsonArray counts;
        for (int d = 0; d < 7; ++d)
            counts.append((i + d) % 5);
        you.insert(name, counts);
        partner.insert(name, counts);
    }
    const QJsonObject progression {{"x", x}, {"sender_message_counts", QJsonObject {{"you", sent}, {"partner", sent}}},
        {"by_sender_counts", QJsonObject {{"you", you}, {"partner", partner}}}};
    qv::SignalLabInputs inputs;
    inputs.startsFinished = true;
    for (auto _ : state) {
        auto data = qv::SignalLabData::fromProgression(progression, "You", "Them", {});
        if (!data) {
            state.SkipWithError("the data set did not build");
            break;
        }
        qv::SignalLabState lab(*data, inputs);
        qv::SignalLabFinder finder(lab, qv::SignalLabState::maxVisible);
        benchmark::DoNotOptimize(finder.matches().size());
    }
    state.counters["report_signals"] = count;
}
BENCHMARK(BM_SignalLabManyReportSignals)->Arg(20000)->ArgName("signals")->Unit(benchmark::kMillisecond);

// The peak of resident memory while one data set is built, above what the process held before
// (the progression it reads included there). Free heap pages are handed back first, so memory the
// build reuses shows as growth too.
void BM_SignalLabDataTenYearsPeakMemory(benchmark::State& state)
{
    const QJsonObject& progression = tenYears();
    qint64 growth = 0;
    for (auto _ : state) {
        malloc_trim(0);
        const qint64 before = statusBytes("VmRSS");
        QFile clear(QStringLiteral("/proc/self/clear_refs"));
        // 5 resets the peak to the current resident size.
        if (!clear.open(QIODevice::WriteOnly) || clear.write("5") != 1) {
            state.SkipWithError("cannot reset the peak resident size");
            break;
        }
        clear.close();
        {
            auto data = qv::SignalLabData::fromProgression(progression, "You", "Them", {});
            benchmark::DoNotOptimize(data);
        }
        growth = std::max(growth, statusBytes("VmHWM") - before);
    }
    state.counters["peak_rss_growth_MiB"] = double(growth) / double(1 << 20);
}
BENCHMARK(BM_SignalLabDataTenYearsPeakMemory)->Unit(benchmark::kMillisecond)->Iterations(3);

// Six signals for both people, raw: twelve lines of one point per day over the whole span. The
// lines hold about 2 MiB, so where the allocator hands freed heap pages back to the system, first
// touches of fresh pages weigh as much as the arithmetic.
void BM_SignalLabSeriesTwelveLinesFullResolution(benchmark::State& state)
{
    const qv::SignalLabData& data = tenYearData();
    const QStringList selected {"emotion.affection", "harm.criticism", "act.repair_attempt", "act.apologize",
        "harm.stonewalling", "need.respect"};
    const QList<qv::SignalLabMath::Side> sides {qv::SignalLabMath::Side::you, qv::SignalLabMath::Side::partner};
    const auto window = qv::SignalLabMath::range(data.timestamps(), u"all");
    qsizetype points = 0;
    for (auto _ : state) {
        const auto lines = qv::SignalLabMath::series(data, selected, sides, window, false);
        points = 0;
        for (const auto& line : lines)
            points += line.points.size();
        benchmark::DoNotOptimize(points);
    }
    state.counters["points"] = double(points);
}
BENCHMARK(BM_SignalLabSeriesTwelveLinesFullResolution)->Unit(benchmark::kMicrosecond);

// The same twelve lines smoothed (rolling rate, at most 420 points each).
void BM_SignalLabSeriesTwelveLinesSmoothed(benchmark::State& state)
{
    const qv::SignalLabData& data = tenYearData();
    const QStringList selected {"emotion.affection", "harm.criticism", "act.repair_attempt", "act.apologize",
        "harm.stonewalling", "need.respect"};
    const QList<qv::SignalLabMath::Side> sides {qv::SignalLabMath::Side::you, qv::SignalLabMath::Side::partner};
    const auto window = qv::SignalLabMath::range(data.timestamps(), u"all");
    for (auto _ : state)
        benchmark::DoNotOptimize(qv::SignalLabMath::series(data, selected, sides, window, true));
}
BENCHMARK(BM_SignalLabSeriesTwelveLinesSmoothed)->Unit(benchmark::kMicrosecond);

// What the lab computes once per data set in the background: every signal's sparkline and the
// overview's volume strip.
void BM_SignalLabSparklinesAndVolume(benchmark::State& state)
{
    const qv::SignalLabData& data = tenYearData();
    for (auto _ : state) {
        benchmark::DoNotOptimize(qv::SignalLabMath::sparklines(data));
        benchmark::DoNotOptimize(qv::SignalLabMath::volumeStrip(data));
    }
}
BENCHMARK(BM_SignalLabSparklinesAndVolume)->Unit(benchmark::kMillisecond);

} // namespace
