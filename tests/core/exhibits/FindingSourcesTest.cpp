/*
 * Feeds small hand-built models to the static methods of FindingEngine and compares the candidates
 * they return, down to ids, scores and payload. Slots ending in _data fill a table that Qt Test
 * hands, row by row, to the slot of the same name, so column names and types must agree with the
 * QFETCH lines. The models are local to each slot, so no state passes between them. Relevance is
 * mostly written out as a weighted sum, so a weight changed in the engine has to be changed here
 * too.
 */
#include "FindingFixtures.h"
#include "JsonFixtures.h"
#include "TestRegistry.h"

#include "core/exhibits/ExhibitConfig.h"
#include "core/exhibits/FindingEngine.h"

#include <QTest>

using namespace qv;
using namespace qv::test;

// The sources that read the counted signals, the label series and the changepoints.
class FindingSourcesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // An empty magnitude means that no candidate is expected. Otherwise it is the difference over
    // the sum: 1 against 3 gives 2 / 4 = 0.5, and 0 against 7 gives 7 / 7 = 1. Two zeros would
    // divide by zero, and a missing side is not read as zero, so both yield nothing.
    void deterministicAsymmetry_data()
    {
        QTest::addColumn<Opt>("you");
        QTest::addColumn<Opt>("partner");
        QTest::addColumn<Opt>("magnitude");
        QTest::newRow("even split") << Opt(3) << Opt(3) << Opt();
        QTest::newRow("one side missing") << Opt(3) << Opt() << Opt();
        QTest::newRow("both zero") << Opt(0) << Opt(0) << Opt();
        QTest::newRow("one to three") << Opt(1) << Opt(3) << Opt(0.5);
        QTest::newRow("all on one side") << Opt(0) << Opt(7) << Opt(1);
    }

    void deterministicAsymmetry()
    {
        QFETCH(Opt, you);
        QFETCH(Opt, partner);
        QFETCH(Opt, magnitude);
        DeterministicModel model;
        model.countedSignals = {signal(QStringLiteral("apologies"), you, partner, ReciprocityDimension::repair)};
        const auto found = FindingEngine::deterministicAsymmetry(model);
        // QCOMPARE leaves the slot on a mismatch, so front() below is reached only when there is
        // one candidate.
        QCOMPARE(found.size(), size_t(magnitude ? 1 : 0));
        if (!magnitude)
            return;
        const FindingCandidate& c = found.front();
        QCOMPARE(c.id, QStringLiteral("asymmetry:apologies"));
        QCOMPARE(c.magnitude, *magnitude);
        // Half of the relevance is fixed and half follows the magnitude: 0.75 for one to three, 1
        // when all lies on one side.
        QCOMPARE(c.relevance, 0.5 * *magnitude + 0.5);
        QCOMPARE(c.confidence, 0.95);
        QCOMPARE(c.evidenceCoverage, 0.5);
        QCOMPARE(c.visualClarity, 1.0);
        // The sample is the sum of both sides, 4 for one to three, although the fixture sets no
        // sample of its own.
        QCOMPARE(c.sampleSize, *you + *partner);
        QCOMPARE(c.concepts, (QStringList {"repair", "apologies_metric"}));
    }

    // Two labels go in and one comes out: 4 against 4 is even and is dropped, while 6 against 2
    // gives 4 / 8 = 0.5. The counts per participant decide this, not the rate series.
    void taxonomyAsymmetry()
    {
        TaxonomyLabel even = label(QStringLiteral("act.apologize"), S {0.1, 0.2});
        even.countByParticipant = {4, 4};
        TaxonomyLabel uneven = label(QStringLiteral("harm.criticism"), S {0.1, 0});
        uneven.countByParticipant = {6, 2};
        // The uneven label carries a reference, and the coverage expected below is 1; the counted
        // signal above, given none here, is expected at 0.5.
        uneven.evidenceRefs = {QStringLiteral("m1")};
        const auto found = FindingEngine::taxonomyAsymmetry(taxonomy(dailyWindows(2), {even, uneven}));
        QCOMPARE(found.size(), size_t(1));
        const FindingCandidate& c = found.front();
        QCOMPARE(c.id, QStringLiteral("asymmetry:label:harm.criticism"));
        QCOMPARE(c.metricKey, QStringLiteral("taxonomy:harm.criticism"));
        QCOMPARE(c.labelKey, std::optional(QStringLiteral("harm.criticism")));
        QCOMPARE(c.magnitude, 0.5);
        QCOMPARE(c.evidenceCoverage, 1.0);
        // The weights differ from those of the counted signals: 0.65 × 0.5 + 0.35 = 0.675.
        QCOMPARE(c.relevance, 0.65 * 0.5 + 0.35);
        QVERIFY(c.source == FindingSource::taxonomy);
    }

    // Strength is half the difference of the two means over the population deviation of the whole
    // series. The means are reported even when the strength is 0, and a side without values has no
    // mean at all. Literals must match the column type, hence 0.0 and not 0 for a double.
    void sustainedChange_data()
    {
        QTest::addColumn<SparseSeries>("series");
        QTest::addColumn<int>("split");
        QTest::addColumn<double>("strength");
        QTest::addColumn<Opt>("before");
        QTest::addColumn<Opt>("after");
        // Values 1,1,3,3: mean 2, population deviation 1, so 0.5 × 2 / 1.
        QTest::newRow("clear step") << S {1, 1, 3, 3} << 2 << 1.0 << Opt(1) << Opt(3);
        // Mean 2, deviation √0.5.
        QTest::newRow("within the spread") << S {1, 2, 2, 3} << 2 << std::sqrt(0.5) << Opt(1.5) << Opt(2.5);
        // A single value on one side is too few for a strength, yet its mean is still given.
        QTest::newRow("one value before") << S {1, none, 3, 3} << 2 << 0.0 << Opt(1) << Opt(3);
        // The deviation is 0 here, so the strength has to be 0 and not the result of 0 / 0.
        QTest::newRow("constant") << S {2, 2, 2, 2} << 2 << 0.0 << Opt(2) << Opt(2);
        // All values fall before the split: their mean is 1.5 and the other side stays empty.
        QTest::newRow("split past the end") << S {1, 2} << 5 << 0.0 << Opt(1.5) << Opt();
        // The split counts slots, not usable values: three slots lie on each side, and dropping
        // NaN and infinity leaves 1,1 and 3,3, the same as the clear step.
        QTest::newRow("not finite skipped") << S {1, kNaN, 1, 3, kInf, 3} << 3 << 1.0 << Opt(1) << Opt(3);
    }

    void sustainedChange()
    {
        QFETCH(SparseSeries, series);
        QFETCH(int, split);
        QFETCH(double, strength);
        QFETCH(Opt, before);
        QFETCH(Opt, after);
        const auto change = FindingEngine::sustainedChange(series, split);
        QVERIFY2(near(change.strength, strength), qPrintable(describe(change.strength)));
        QVERIFY(near(change.before, before));
        QVERIFY(near(change.after, after));
    }

    // The windows are ten days from 2024-01-01, so a changepoint on the fourth day splits at index
    // 3. The fallback split is 5, which is both the middle of the ten windows and the place where
    // the series steps.
    void shiftSplit_data()
    {
        QTest::addColumn<QString>("changepoints");
        QTest::addColumn<int>("split");
        QTest::addColumn<bool>("derived");
        QTest::addColumn<Opt>("changepointTsMs");
        QTest::newRow("none") << "[]" << 5 << true << Opt();
        // Splitting at index 0 would leave nothing before the change, so the split falls back to
        // 5. The changepoint still counts as given: its time, midnight UTC, is kept and derived
        // stays false.
        QTest::newRow("at the first window")
            << R"([{"periodStart": "2024-01-01", "magnitude": 0.5}])" << 5 << false << Opt(1704067200000.0);
        QTest::newRow("on the fourth day")
            << R"([{"date": "2024-01-04", "magnitude": 0.5}])" << 3 << false << Opt(1704326400000.0);
        // The magnitude may arrive as a string: "0.9" beats 0.2, so the later date wins and the
        // split is 7.
        QTest::newRow("largest magnitude wins")
            << R"([{"date": "2024-01-04", "magnitude": 0.2}, {"date": "2024-01-08", "magnitude": "0.9"}])" << 7 << false
            << Opt(1704672000000.0);
        // A date beyond the last window cannot split the series either, but its time is still
        // reported.
        QTest::newRow("after every window")
            << R"([{"date": "2025-01-01", "magnitude": 1}])" << 5 << false << Opt(1735689600000.0);
        // Without a readable date the entry counts for nothing, even with the only magnitude, and
        // the result equals that of an empty list.
        QTest::newRow("undated is skipped") << R"([{"date": "soon", "magnitude": 1}])" << 5 << true << Opt();
    }

    void shiftSplit()
    {
        QFETCH(QString, changepoints);
        QFETCH(int, split);
        QFETCH(bool, derived);
        QFETCH(Opt, changepointTsMs);
        const S rising {1, 1, 1, 1, 1, 3, 3, 3, 3, 3};
        // Text that does not hold an array turns into an empty list, so a typing mistake in a row
        // would look like the case without changepoints.
        const auto points = json(qPrintable(changepoints)).arrayValue().value_or(QList<JSONValue>());
        const auto found = FindingEngine::shift(taxonomy(dailyWindows(10), {label("act.apologize", rising)}), points);
        QVERIFY(!found.empty());
        const FindingPayload& payload = found.front().payload;
        QCOMPARE(payload.splitIndex, std::optional(split));
        QCOMPARE(payload.changepointDerived, derived);
        QVERIFY(near(payload.changepointTsMs, changepointTsMs));
    }

    void shiftRows()
    {
        // Means 1 and 2, overall deviation 0.5: 0.5 × 1 / 0.5 gives the change strength of 1
        // expected below.
        const S rising {1, 1, 2, 2};
        const auto found
            = FindingEngine::shift(taxonomy(dailyWindows(4), {label("act.apologize", rising, 30, 0.6)}), {});
        // The label and its family.
        QCOMPARE(found.size(), size_t(2));
        const FindingCandidate& labelRow = found[0];
        QCOMPARE(labelRow.id, QStringLiteral("shift:taxonomy:act.apologize"));
        QCOMPARE(labelRow.labelKey, std::optional(QStringLiteral("act.apologize")));
        QCOMPARE(labelRow.payload.direction, std::optional(QStringLiteral("rose")));
        QCOMPARE(labelRow.magnitude, 1.0);
        QCOMPARE(labelRow.changeStrength, std::optional(1.0));
        QCOMPARE(labelRow.relevance, 0.4 * 1 + 0.4);
        QCOMPARE(labelRow.visualClarity, 1.0);
        const FindingCandidate& familyRow = found[1];
        QCOMPARE(familyRow.id, QStringLiteral("shift:family:repair_reconciliation"));
        // A family row stands for several labels at once, so it names none; its concept is the
        // family key.
        QVERIFY(!familyRow.labelKey);
        QVERIFY(near(familyRow.confidence, 0.66));
        QCOMPARE(familyRow.concepts, QStringList {"repair_reconciliation"});
    }

    // Three windows are too few even with a dated changepoint that falls inside them, and a
    // changepoint alone produces no row when the model is empty.
    void shiftNeedsFourUsableWindows()
    {
        const auto points = json(R"([{"date": "2024-01-02", "magnitude": 1}])").arrayValue().value();
        QVERIFY(FindingEngine::shift(taxonomy(dailyWindows(3), {label("act.apologize", S {1, 2, 3})}), points).empty());
        QVERIFY(FindingEngine::shift(TaxonomyModel::empty(), points).empty());
    }

    // A matching driver adds 0.2 to the base of 0.4 × 1 + 0.4, so 0.8 becomes 1. Part of the key
    // is enough for a match. Capitals are ignored against the display text but not against the
    // key, which is why "ACT." earns nothing.
    void driverBonus_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<double>("relevance");
        QTest::newRow("no driver") << "nothing.here" << 0.4 + 0.4;
        QTest::newRow("in the key") << "act.apolog" << 0.4 + 0.4 + 0.2;
        QTest::newRow("capitals against the display") << "APOLOGIZE" << 0.4 + 0.4 + 0.2;
        QTest::newRow("capitals against the key only") << "ACT." << 0.4 + 0.4;
    }

    void driverBonus()
    {
        QFETCH(QString, driver);
        QFETCH(double, relevance);
        // The driver is pasted into the JSON text without escaping, so a row must not contain
        // quotes or backslashes.
        const QString points
            = QStringLiteral(R"([{"date": "2024-01-03", "magnitude": 1, "drivers": [{"signal": "%1"}]}])").arg(driver);
        const auto found = FindingEngine::shift(taxonomy(dailyWindows(4), {label("act.apologize", S {1, 1, 2, 2})}),
            json(qPrintable(points)).arrayValue().value());
        QVERIFY(!found.empty());
        QVERIFY2(near(found.front().relevance, relevance), qPrintable(describe(found.front().relevance)));
    }

    // With bound − 1 fillers the matching driver is the last one read and earns the bonus; with
    // one filler more it lies just past the limit and is ignored.
    void driversAreBoundedPerChangepoint_data()
    {
        QTest::addColumn<int>("before");
        QTest::addColumn<double>("relevance");
        const int bound = ExhibitConfig::Budget::changepointDrivers;
        QTest::newRow("last driver read") << bound - 1 << 0.4 + 0.4 + 0.2;
        QTest::newRow("first driver not read") << bound << 0.4 + 0.4;
    }

    void driversAreBoundedPerChangepoint()
    {
        // `before` drivers that match nothing, then one that matches the label.
        QFETCH(int, before);
        QFETCH(double, relevance);
        QStringList drivers;
        for (int i = 0; i < before; ++i)
            drivers << QStringLiteral(R"("nothing.%1")").arg(i);
        // The match has to come last: placed earlier, it would be read whatever the limit is.
        // Drivers are plain strings here, while driverBonus uses objects with a "signal" field;
        // both forms are read.
        drivers << QStringLiteral(R"("act.apolog")");
        const QString points
            = QStringLiteral(R"([{"date": "2024-01-03", "magnitude": 1, "drivers": [%1]}])").arg(drivers.join(u','));
        const auto found = FindingEngine::shift(taxonomy(dailyWindows(4), {label("act.apologize", S {1, 1, 2, 2})}),
            json(qPrintable(points)).arrayValue().value());
        QVERIFY(!found.empty());
        QVERIFY2(near(found.front().relevance, relevance), qPrintable(describe(found.front().relevance)));
    }

    // Two warmth signals compete to represent their dimension. The larger sample wins, and on a
    // tie the one that comes first in the model stays.
    void reciprocityTakesTheLargestSample_data()
    {
        QTest::addColumn<Opt>("firstSample");
        QTest::addColumn<Opt>("secondSample");
        QTest::addColumn<QString>("metricKey");
        QTest::newRow("absent against 40") << Opt() << Opt(40) << "hearts";
        QTest::newRow("a tie keeps the first") << Opt(40) << Opt(40) << "pet_names";
    }

    void reciprocityTakesTheLargestSample()
    {
        QFETCH(Opt, firstSample);
        QFETCH(Opt, secondSample);
        QFETCH(QString, metricKey);
        DeterministicModel model;
        // "sent" has no dimension and gives no row. The other three cover two dimensions, hence
        // two candidates.
        model.countedSignals
            = {signal("sent", 5, 5), signal("pet_names", 4, 4, ReciprocityDimension::warmth, firstSample),
                signal("apologies", 1, 3, ReciprocityDimension::repair, 4),
                signal("hearts", 2, 6, ReciprocityDimension::warmth, secondSample)};
        const auto found = FindingEngine::reciprocity(model);
        QCOMPARE(found.size(), size_t(2));
        QCOMPARE(found[0].id, QStringLiteral("reciprocity:warmth"));
        QCOMPARE(found[0].metricKey, metricKey);
        QCOMPARE(found[0].payload.dimension, std::optional(QStringLiteral("warmth")));
        QCOMPARE(found[1].id, QStringLiteral("reciprocity:repair"));
        QCOMPARE(found[1].magnitude, 0.5);
    }

    // An asymmetry needs both sides and a difference; a reciprocity row needs neither. With the
    // partner's count missing, it stays with magnitude 0 and sample 0.
    void reciprocityKeepsAnEvenDimension()
    {
        DeterministicModel model;
        model.countedSignals = {signal("hearts", 2, std::nullopt, ReciprocityDimension::warmth)};
        const auto found = FindingEngine::reciprocity(model);
        QCOMPARE(found.size(), size_t(1));
        QCOMPARE(found.front().magnitude, 0.0);
        QCOMPARE(found.front().sampleSize, 0.0);
    }

    void conflict()
    {
        // Two of the four labels drop out: act.accuse has no value above zero, and
        // need.intimacy_sex, despite a series equal to the first, is not a conflict label.
        const auto found = FindingEngine::conflict(taxonomy(dailyWindows(4),
            {label("harm.criticism", S {0.1, 0.2, 0.3, 0.4}), label("act.accuse", S {0, 0, none, 0}),
                label("need.intimacy_sex", S {0.1, 0.2, 0.3, 0.4}),
                label("act.withdraw_silence", S {0.2, 0.1, 0, 0})}));
        QCOMPARE(found.size(), size_t(2));
        QCOMPARE(found[0].id, QStringLiteral("conflict:harm.criticism"));
        QCOMPARE(found[0].payload.family, std::optional<TaxonomyFamily>(TaxonomyFamily::escalationConflict));
        QCOMPARE(found[0].visualClarity, 1.0);
        QCOMPARE(found[0].relevance, found[0].visualClarity);
        QCOMPARE(found[1].id, QStringLiteral("conflict:act.withdraw_silence"));
        // Relative delta −0.15 / 0.075 = −2, clamped.
        QCOMPARE(found[1].magnitude, 1.0);
    }
};

// Q_OBJECT stands in a .cpp file, so the moc output has to be included after the class; without it
// the meta-object that lists the test slots is missing.
QV_TEST_CLASS(FindingSourcesTest)
#include "FindingSourcesTest.moc"
