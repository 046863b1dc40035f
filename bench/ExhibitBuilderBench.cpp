#include "core/exhibits/CinematicExhibits.h"
#include "core/exhibits/ExhibitDates.h"
#include "core/exhibits/TaxonomyVocabulary.h"
#include "core/report/ReportPayload.h"

#include <benchmark/benchmark.h>

#include <QJsonArray>
#include <QJsonObject>

namespace {

QJsonObject sampleResults()
{
    const auto bytes = qv::ReportPayload::readSample();
    const auto job = bytes ? qv::ReportPayload::parse(*bytes) : std::nullopt;
    return job ? job->results.anyValue().toObject() : QJsonObject();
}

// A label progression of `days` daily windows over every vocabulary label, with rates and counts for
// both people, as a long, busy conversation's report carries it.
QJsonObject longProgression(int days)
{
    QJsonArray x;
    QJsonArray messages;
    QJsonArray youSent;
    QJsonArray partnerSent;
    for (int d = 0; d < days; ++d) {
        x.append(qv::ExhibitDates::isoDay(1672531200000.0 + d * 86400000.0));
        youSent.append(20 + d % 9);
        partnerSent.append(18 + d % 7);
        messages.append(38 + d % 9 + d % 7);
    }
    QJsonObject series, youRates, partnerRates, youCounts, partnerCounts;
    QJsonArray labels;
    int k = 0;
    for (auto it = qv::TaxonomyVocabulary::familyByLabel().cbegin();
         it != qv::TaxonomyVocabulary::familyByLabel().cend(); ++it, ++k) {
        QJsonArray rates, yr, pr, yc, pc;
        int youTotal = 0;
        int partnerTotal = 0;
        for (int d = 0; d < days; ++d) {
            // A slow wave, a later step for every third label, and silence on some days.
            const int you = (d * 7 + k * 13) % 5 + (d > days / 2 && k % 3 == 0 ? 2 : 0);
            const int partner = (d * 5 + k * 11) % 4;
            const bool quiet = (d + k) % 11 == 0;
            yc.append(quiet ? 0 : you);
            pc.append(quiet ? 0 : partner);
            yr.append(quiet ? 0.0 : you / double(20 + d % 9));
            pr.append(quiet ? 0.0 : partner / double(18 + d % 7));
            rates.append(quiet ? 0.0 : (you + partner) / double(38 + d % 9 + d % 7));
            youTotal += quiet ? 0 : you;
            partnerTotal += quiet ? 0 : partner;
        }
        series.insert(it.key(), rates);
        youRates.insert(it.key(), yr);
        partnerRates.insert(it.key(), pr);
        youCounts.insert(it.key(), yc);
        partnerCounts.insert(it.key(), pc);
        labels.append(QJsonObject {{"label", it.key()},
            {"support",
                QJsonObject {{"you", youTotal}, {"partner", partnerTotal}, {"total", youTotal + partnerTotal}}}});
    }
    return {{"x", x}, {"window_message_counts", messages},
        {"sender_message_counts", QJsonObject {{"you", youSent}, {"partner", partnerSent}}}, {"series", series},
        {"by_sender", QJsonObject {{"you", youRates}, {"partner", partnerRates}}},
        {"by_sender_counts", QJsonObject {{"you", youCounts}, {"partner", partnerCounts}}}, {"labels", labels},
        {"sampling_mode", "full_fidelity"}};
}

// The sample report with its label progression replaced by a long one; every other section stays.
qv::JSONValue longReport(int days)
{
    QJsonObject results = sampleResults();
    QJsonObject metrics = results.value("metrics").toObject();
    QJsonObject taxonomy = metrics.value("taxonomy_142").toObject();
    QJsonObject data = taxonomy.value("data").toObject();
    data.insert("label_progression_v1", longProgression(days));
    taxonomy.insert("data", data);
    metrics.insert("taxonomy_142", taxonomy);
    results.insert("metrics", metrics);
    return qv::JSONValue(QJsonValue(results));
}

// The reveal runs one build per loaded report on a background task; it must never keep the reveal
// waiting.
void BM_ExhibitBuildSample(benchmark::State& state)
{
    const qv::JSONValue results {QJsonValue(sampleResults())};
    for (auto _ : state)
        benchmark::DoNotOptimize(qv::CinematicExhibits::build(results));
}
BENCHMARK(BM_ExhibitBuildSample)->Unit(benchmark::kMillisecond);

// Two years of daily windows over all 142 labels: the target is under 50 ms on one core.
void BM_ExhibitBuildLong(benchmark::State& state)
{
    const qv::JSONValue results = longReport(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(qv::CinematicExhibits::build(results));
}
BENCHMARK(BM_ExhibitBuildLong)->Arg(365)->Arg(730)->Unit(benchmark::kMillisecond);

// The sample report with one of its lists grown the way a redundant reply grows it, each shape at
// `n`: the exhibit build must cost what the reply holds, never a product of two of its lists.
enum class Grown { repeatedLabels, oldTimeline, loopsAndEpisodes, evidenceIds };

QJsonObject taxonomyData(const QJsonObject& results)
{
    return results.value("metrics").toObject().value("taxonomy_142").toObject().value("data").toObject();
}

QJsonObject withTaxonomyData(QJsonObject results, const QJsonObject& data)
{
    QJsonObject metrics = results.value("metrics").toObject();
    QJsonObject taxonomy = metrics.value("taxonomy_142").toObject();
    taxonomy.insert("data", data);
    metrics.insert("taxonomy_142", taxonomy);
    results.insert("metrics", metrics);
    return results;
}

qv::JSONValue grownReport(Grown shape, int n)
{
    QJsonObject results = sampleResults();
    switch (shape) {
    case Grown::repeatedLabels: {
        // n windows, and the progression's labels repeated to n entries.
        QJsonObject progression = longProgression(n);
        const QJsonArray distinct = progression.value("labels").toArray();
        QJsonArray labels;
        for (int i = 0; i < n; ++i)
            labels.append(distinct.at(i % 43));
        progression.insert("labels", labels);
        QJsonObject data = taxonomyData(results);
        data.insert("label_progression_v1", progression);
        results = withTaxonomyData(results, data);
        break;
    }
    case Grown::oldTimeline: {
        // No progression: 10 n empty buckets and one top label repeated n times.
        QJsonObject data = taxonomyData(results);
        data.remove("label_progression_v1");
        QJsonArray timeline;
        for (int i = 0; i < 10 * n; ++i)
            timeline.append(QJsonObject {});
        QJsonArray top;
        for (int i = 0; i < n; ++i)
            top.append(QJsonObject {{"label", qv::TaxonomyVocabulary::familyByLabel().cbegin().key()}, {"count", 5}});
        data.insert("canonical_timeline", timeline);
        data.insert("top_labels", top);
        results = withTaxonomyData(results, data);
        break;
    }
    case Grown::loopsAndEpisodes: {
        // n loops and n episodes, all of one type.
        QJsonArray loops;
        QJsonArray episodes;
        for (int i = 0; i < n; ++i) {
            loops.append(QJsonObject {{"loop_type", "escalation_repeat"}, {"count", 4}, {"avg_strength", 0.7}});
            episodes.append(QJsonObject {{"recurrence_type", "escalation_repeat"}, {"exemplar_refs", QJsonArray {"m1"}},
                {"dominant_signals", QJsonArray {"escalation"}}});
        }
        QJsonObject memory = results.value("patternMemory").toObject();
        memory.insert("dominant_loops", loops);
        results.insert("patternMemory", memory);
        results.insert("episodePatterns", episodes);
        break;
    }
    case Grown::evidenceIds: {
        // n distinct evidence ids on the metric five catalogue rows read.
        QJsonArray evidence;
        for (int i = 0; i < n; ++i)
            evidence.append(QJsonObject {{"id", QStringLiteral("m%1").arg(i)}});
        QJsonObject metrics = results.value("metrics").toObject();
        QJsonObject gottman = metrics.value("gottman_ratio").toObject();
        QJsonObject data = gottman.value("data").toObject();
        (data.isEmpty() ? gottman : data).insert("evidence", evidence);
        if (!data.isEmpty())
            gottman.insert("data", data);
        metrics.insert("gottman_ratio", gottman);
        results.insert("metrics", metrics);
        break;
    }
    }
    return qv::JSONValue(QJsonValue(results));
}

void BM_ExhibitBuildGrown(benchmark::State& state)
{
    const qv::JSONValue results = grownReport(Grown(state.range(0)), int(state.range(1)));
    for (auto _ : state)
        benchmark::DoNotOptimize(qv::CinematicExhibits::build(results));
}
BENCHMARK(BM_ExhibitBuildGrown)
    ->ArgNames({"shape", "n"})
    ->Args({int(Grown::repeatedLabels), 500})
    ->Args({int(Grown::repeatedLabels), 2000})
    ->Args({int(Grown::oldTimeline), 200})
    ->Args({int(Grown::oldTimeline), 800})
    ->Args({int(Grown::loopsAndEpisodes), 1000})
    ->Args({int(Grown::loopsAndEpisodes), 4000})
    ->Args({int(Grown::evidenceIds), 5000})
    ->Args({int(Grown::evidenceIds), 20000})
    ->Unit(benchmark::kMillisecond);

} // namespace
