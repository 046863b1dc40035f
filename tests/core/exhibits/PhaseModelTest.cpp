/*
 * Builds small taxonomies in memory and checks how PhaseModel splits them into phases, or which
 * reason it gives when it does not. `step` makes a rate series, `family` wraps it, `taxonomy` adds
 * the windows, and `PhaseModel::build` takes the result. Rates are plain steps or flat lines, so
 * the place of a boundary can be read from the arguments. Each window holds ten messages, which
 * makes message totals ten times the number of windows.
 */
#include "SeriesFixtures.h"
#include "TestRegistry.h"

#include "core/exhibits/PhaseModel.h"

#include <QTest>

using namespace qv;
using namespace qv::test;

namespace {

// A step from `low` to `high` at window `at`.
S step(int n, int at, double low, double high)
{
    // `at` is the first window with the high value: step(16, 8, 0, 1) is 0 for windows 0 to 7 and
    // 1 for windows 8 to 15.
    S series;
    for (int i = 0; i < n; ++i)
        series.push_back(i < at ? low : high);
    return series;
}

TaxonomyFamilyModel family(TaxonomyFamily id, S rates)
{
    // Just the id and the rates vary between tests; the other members are fixed filler, so
    // differences in the result come from the series. The designated initializers must follow the
    // order in which the struct declares its members.
    return { .id = id,
        .labels = {},
        .count = 1,
        .rateSeries = std::move(rates),
        .participantRates = {},
        .trajectory = {},
        .participantShare = {},
        .vocabularySize = 0 };
}

// A usable taxonomy of n day windows with ten messages each and the given families.
TaxonomyModel taxonomy(int n, std::vector<TaxonomyFamilyModel> families)
{
    // Labels, timestamps and message counts are parallel lists with one entry per window. The
    // timestamps are in milliseconds, and 86400000 of them make one day.
    TaxonomyModel model;
    for (int i = 0; i < n; ++i) {
        model.windows.labels << QStringLiteral("w%1").arg(i);
        model.windows.timestamps.push_back(1709596800000.0 + i * 86400000.0);
        model.windows.messageCounts.push_back(10.0);
    }
    model.windows.senderCounts = { sparse(n), sparse(n) };
    model.families = std::move(families);
    // Set by hand, because the model is filled in directly and does not go through
    // `TaxonomyModel::build`.
    model.usable = true;
    return model;
}

QString reasonOf(const PhaseModel& model)
{
    return model.unavailableReason.value_or(QStringLiteral("(phases)"));
}

} // namespace

class PhaseModelTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void reasons_data()
    {
        QTest::addColumn<int>("windows");
        QTest::addColumn<int>("families");
        QTest::addColumn<QString>("reason");
        // The families in these rows are flat too, so the row also fixes the order of the checks:
        // too few windows is reported before the lack of movement.
        QTest::newRow("seven windows")
            << 7 << 2
            << QString::fromUtf16(u"This history covers 7 measured windows \u2014 too few to split into phases.");
        // Kept apart from the row above because the wording changes to the singular "window".
        QTest::newRow("one window")
            << 1 << 2
            << QString::fromUtf16(u"This history covers 1 measured window \u2014 too few to split into phases.");
        QTest::newRow("one family") << 16 << 1 << "Fewer than two signal families were measured across this history.";
        QTest::newRow("flat families") << 16 << 3
                                       << "No point in this history had enough signals move together to mark a phase "
                                          "change.";
    }

    void reasons()
    {
        QFETCH(int, windows);
        QFETCH(int, families);
        QFETCH(QString, reason);
        std::vector<TaxonomyFamilyModel> list;
        // The families column indexes this array, so a row may ask for three families at most.
        const TaxonomyFamily ids[]
            = { TaxonomyFamily::positiveBonding, TaxonomyFamily::repairReconciliation, TaxonomyFamily::riskSafety };
        for (int f = 0; f < families; ++f)
            list.push_back(family(ids[f], S(size_t(windows), 0.4)));
        // A family without any value is not measured.
        list.push_back(family(TaxonomyFamily::controlDominance, sparse(windows)));
        const PhaseModel model = PhaseModel::build(taxonomy(windows, list));
        QCOMPARE(reasonOf(model), reason);
        QVERIFY(model.phases.empty());
    }

    void unusableTaxonomy()
    {
        QCOMPARE(reasonOf(PhaseModel::build(TaxonomyModel::empty())),
            QStringLiteral("No taxonomy trend data on this report."));
    }

    void twoFamiliesMovingTogetherSplitTheHistory()
    {
        // Both moving families step at window 8 and the third stays flat, so the one expected
        // boundary lies between windows 7 and 8.
        const PhaseModel model = PhaseModel::build(taxonomy(16,
            { family(TaxonomyFamily::positiveBonding, step(16, 8, 0, 1)),
                family(TaxonomyFamily::vulnerabilityMarkers, step(16, 8, 0, 1)),
                family(TaxonomyFamily::riskSafety, S(16, 0.2)) }));
        QVERIFY2(!model.unavailableReason, qPrintable(reasonOf(model)));
        QCOMPARE(model.phases.size(), size_t(2));
        const RelationshipPhase& first = model.phases[0];
        const RelationshipPhase& second = model.phases[1];
        QCOMPARE(first.id, QStringLiteral("phase-1"));
        QCOMPARE(first.label, QStringLiteral("Opening stretch"));
        QCOMPARE(first.startIndex, 0);
        QCOMPARE(first.endIndex, 7);
        QCOMPARE(first.windowCount, 8);
        QCOMPARE(first.startLabel, QStringLiteral("w0"));
        QCOMPARE(first.endLabel, QStringLiteral("w7"));
        QCOMPARE(first.messageCount, Opt(80));
        // The opening phase has no boundary before it, so it counts the three measured families
        // and has a separation of 0. The second phase counts the two families that moved at its
        // start.
        QCOMPARE(first.supportingSignalCount, 3);
        QCOMPARE(first.separation, 0.0);
        QVERIFY(first.dominantFamilies.empty());

        QCOMPARE(second.id, QStringLiteral("phase-2"));
        QCOMPARE(second.label, QStringLiteral("Warm & open"));
        QCOMPARE(second.startIndex, 8);
        QCOMPARE(second.endIndex, 15);
        QCOMPARE(second.startTsMs, Opt(1709596800000.0 + 8 * 86400000.0));
        // The separation checked below would be 4 / 2.4, about 1.67, which is why the expected
        // value is the upper limit of 1.
        QCOMPARE(second.supportingSignalCount, 2);
        // Two shifts of 2 against 0.8 × three measured families.
        QVERIFY(near(second.separation, 1.0));
        QCOMPARE(second.dominantFamilies.size(), size_t(2));
        // Both moving families have identical series, so this also pins which of the two comes
        // first in a tie.
        QVERIFY(second.dominantFamilies[0].family == TaxonomyFamily::positiveBonding);
        QVERIFY(near(second.dominantFamilies[0].mean, 1.0));
        QVERIFY(near(second.dominantFamilies[0].lift, 1.0));
    }

    void eightWindowsSplitOnlyInTheMiddle()
    {
        // A step at window 2 is too close to the start to be a boundary; one at 4 is fine.
        const PhaseModel early = PhaseModel::build(taxonomy(8,
            { family(TaxonomyFamily::positiveBonding, step(8, 2, 0, 1)),
                family(TaxonomyFamily::repairReconciliation, step(8, 2, 0, 1)) }));
        // The test allows no split at all or a split that starts at window 3 or later. Reading the
        // second entry relies on a split giving at least two phases, and the empty check has to
        // come first.
        QVERIFY(early.phases.empty() || early.phases[1].startIndex >= 3);
        const PhaseModel middle = PhaseModel::build(taxonomy(8,
            { family(TaxonomyFamily::positiveBonding, step(8, 4, 0, 1)),
                family(TaxonomyFamily::repairReconciliation, step(8, 4, 0, 1)) }));
        QCOMPARE(middle.phases.size(), size_t(2));
        QCOMPARE(middle.phases[1].startIndex, 4);
    }

    void oneFamilyAloneNeverMakesABoundary()
    {
        // A jump to 5 is far larger than the steps in the other tests, but size does not replace a
        // second moving family. Both families are measured, so the reason is the missing joint
        // movement, not the number of families.
        const PhaseModel model = PhaseModel::build(taxonomy(16,
            { family(TaxonomyFamily::positiveBonding, step(16, 8, 0, 5)),
                family(TaxonomyFamily::repairReconciliation, S(16, 0.3)) }));
        QCOMPARE(reasonOf(model),
            QStringLiteral("No point in this history had enough signals move together to mark a phase change."));
    }

    void samelyNamedNeighboursMerge()
    {
        // Warm and repair rise at 8, withdrawal and escalation fall at 16: the middle and last
        // phases are both led by warmth and repair and become one chapter.
        const PhaseModel model = PhaseModel::build(taxonomy(24,
            { family(TaxonomyFamily::positiveBonding, step(24, 8, 0, 1)),
                family(TaxonomyFamily::repairReconciliation, step(24, 8, 0, 1)),
                family(TaxonomyFamily::withdrawalAvoidance, step(24, 16, 1, 0)),
                family(TaxonomyFamily::escalationConflict, step(24, 16, 1, 0)) }));
        QVERIFY2(!model.unavailableReason, qPrintable(reasonOf(model)));
        QCOMPARE(model.phases.size(), size_t(2));
        QCOMPARE(model.phases[0].label, QStringLiteral("Distant & strained"));
        const RelationshipPhase& merged = model.phases[1];
        QCOMPARE(merged.id, QStringLiteral("phase-2"));
        QCOMPARE(merged.label, QStringLiteral("Warm & repairing"));
        QCOMPARE(merged.startIndex, 8);
        // The merged phase takes its end from the later part and adds up the rest: 8 + 8 windows
        // with ten messages each make 160.
        QCOMPARE(merged.endIndex, 23);
        QCOMPARE(merged.endLabel, QStringLiteral("w23"));
        QCOMPARE(merged.windowCount, 16);
        QCOMPARE(merged.messageCount, Opt(160));
        // Three dominant families kept although the name uses two.
        QCOMPARE(merged.dominantFamilies.size(), size_t(3));
        QVERIFY(merged.dominantFamilies[2].family == TaxonomyFamily::withdrawalAvoidance);
    }

    void shortListsReadAsGaps()
    {
        // The 16 labels stay, while the other lists are cut to different lengths. A missing entry
        // must read as absent, not as zero, and must not be read past the end.
        TaxonomyModel model = taxonomy(16,
            { family(TaxonomyFamily::positiveBonding, step(16, 8, 0, 1)),
                family(TaxonomyFamily::repairReconciliation, step(16, 8, 0, 1)),
                family(TaxonomyFamily::riskSafety, S { 0.1, 0.9, 0.1 }) });
        model.windows.timestamps.resize(4);
        model.windows.messageCounts.resize(9);
        const PhaseModel phases = PhaseModel::build(model);
        QCOMPARE(phases.phases.size(), size_t(2));
        // The second phase starts at window 8, but just four timestamps are left. Nine message
        // counts remain, so of windows 8 to 15 only window 8 adds its 10.
        QCOMPARE(phases.phases[1].startTsMs, Opt());
        QCOMPARE(phases.phases[1].messageCount, Opt(10));
        // Three values are enough for the short family to count as measured.
        QCOMPARE(phases.phases[0].supportingSignalCount, 3);
    }
};

QV_TEST_CLASS(PhaseModelTest)
#include "PhaseModelTest.moc"
