/*
 * Times three steps of the exhibits on made-up data: reading a report's results into a taxonomy
 * model, deriving a phase model from that taxonomy, and formatting single figures. The first two
 * share one generator, whose output depends only on the number of days, so runs can be compared.
 * Each benchmark prepares its input before its timed loop, and the phase benchmark needs a built
 * taxonomy first.
 */
#include "core/exhibits/ExhibitFormat.h"
#include "core/exhibits/PhaseModel.h"
#include "core/exhibits/TaxonomyModel.h"
#include "core/exhibits/TaxonomyVocabulary.h"

#include <benchmark/benchmark.h>

#include <QJsonArray>
#include <QJsonObject>

namespace {

// Results whose label progression covers `days` daily windows and every vocabulary label, as a
// long, busy conversation's report does.
qv::JSONValue longProgression(int days)
{
    QJsonArray x;
    QJsonArray messages;
    QJsonArray youSent;
    QJsonArray partnerSent;
    for (int d = 0; d < days; ++d) {
        // Days stop at 28, so every month yields valid dates. Day 27 gives 2023-01-28 and day 28
        // gives 2023-02-01; from day 336 the months wrap to January, so a 365-day axis repeats its
        // first 29 dates.
        x.append(QStringLiteral("2023-%1-%2")
                     .arg(1 + d / 28 % 12, 2, 10, QLatin1Char('0'))
                     .arg(1 + d % 28, 2, 10, QLatin1Char('0')));
        messages.append(40 + d % 17);
        youSent.append(20 + d % 9);
        partnerSent.append(20 + d % 8);
    }
    QJsonObject series;
    QJsonObject youRates;
    QJsonObject partnerRates;
    QJsonArray labels;
    int k = 0;
    for (auto it = qv::TaxonomyVocabulary::familyByLabel().cbegin();
         it != qv::TaxonomyVocabulary::familyByLabel().cend(); ++it, ++k) {
        QJsonArray rates;
        // The base rate runs from 0 to 0.1225, shifted by label so the lines differ. Every third
        // label gains 0.1 after the midpoint, a lasting rise in its level: with 90 days, label 3
        // on day 46 gets 11 / 400 + 0.1 = 0.1275.
        for (int d = 0; d < days; ++d)
            rates.append(((d * 7 + k * 13) % 50) / 400.0 + (d > days / 2 && k % 3 == 0 ? 0.1 : 0.0));
        series.insert(it.key(), rates);
        youRates.insert(it.key(), rates);
        partnerRates.insert(it.key(), rates);
        // Support grows with the label's index, so the first label has none.
        labels.append(QJsonObject { { QStringLiteral("label"), it.key() },
            { QStringLiteral("support"),
                QJsonObject { { QStringLiteral("you"), k }, { QStringLiteral("partner"), 2 * k },
                    { QStringLiteral("total"), 3 * k } } } });
    }
    const QJsonObject progression { { QStringLiteral("x"), x }, { QStringLiteral("window_message_counts"), messages },
        { QStringLiteral("sender_message_counts"),
            QJsonObject { { QStringLiteral("you"), youSent }, { QStringLiteral("partner"), partnerSent } } },
        { QStringLiteral("series"), series }, { QStringLiteral("counts"), series },
        { QStringLiteral("by_sender"),
            QJsonObject { { QStringLiteral("you"), youRates }, { QStringLiteral("partner"), partnerRates } } },
        { QStringLiteral("labels"), labels } };
    const QJsonObject taxonomy { { QStringLiteral("label_progression_v1"), progression } };
    const QJsonObject results { { QStringLiteral("metrics"),
        QJsonObject { { QStringLiteral("taxonomy_142"), QJsonObject { { QStringLiteral("data"), taxonomy } } } } } };
    return qv::JSONValue(QJsonValue(results));
}

// The taxonomy read runs once per report on the exhibit build's background task.
void BM_TaxonomyBuild(benchmark::State& state)
{
    const qv::JSONValue results = longProgression(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(qv::TaxonomyModel::build(results));
}
BENCHMARK(BM_TaxonomyBuild)->Arg(90)->Arg(365)->Unit(benchmark::kMillisecond);

void BM_PhaseBuild(benchmark::State& state)
{
    // Built outside the loop, so the taxonomy's cost stays out of the phase timing.
    const qv::TaxonomyModel taxonomy = qv::TaxonomyModel::build(longProgression(int(state.range(0))));
    for (auto _ : state)
        benchmark::DoNotOptimize(qv::PhaseModel::build(taxonomy));
}
BENCHMARK(BM_PhaseBuild)->Arg(90)->Arg(365)->Unit(benchmark::kMicrosecond);

// The printers run for every figure the exhibit views draw.
void BM_FormatFigures(benchmark::State& state)
{
    double x = 0.0137;
    for (auto _ : state) {
        benchmark::DoNotOptimize(qv::ExhibitFormat::count(x * 1e6));
        benchmark::DoNotOptimize(qv::ExhibitFormat::rate(x));
        benchmark::DoNotOptimize(qv::ExhibitFormat::minutes(x * 1e4));
        benchmark::DoNotOptimize(qv::ExhibitFormat::shortWindow(QStringLiteral("2024-03-05")));
        // The drifting input keeps the calls that take x from being folded into one constant
        // result.
        x += 1e-7;
    }
}
BENCHMARK(BM_FormatFigures);

} // namespace
