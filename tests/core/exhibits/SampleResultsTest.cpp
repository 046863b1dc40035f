/*
 * Runs a fixed results file through the three builders and pins exact outcomes: counts, names,
 * spans and printed values. Because the numbers are taken from that file, a change to the fixture
 * or to a rule in a builder can shift several of them together. The file is read once in
 * `initTestCase`, and the tests build their own models from the shared results without changing
 * them.
 */
#include "SeriesFixtures.h"
#include "Fixtures.h"
#include "TestRegistry.h"

#include "core/exhibits/DeterministicModel.h"
#include "core/exhibits/ExhibitFormat.h"
#include "core/exhibits/PhaseModel.h"
#include "core/exhibits/TaxonomyModel.h"

#include <QFile>
#include <QJsonDocument>
#include <QTest>

using namespace qv;
using namespace qv::test;

// One realistic run: the raw results of an eight-week conversation (warm, then strained, then
// repairing) through the taxonomy, the counted signals and the phases.
class SampleResultsTest : public QObject
{
    Q_OBJECT

    JSONValue m_results;

private Q_SLOTS:
    void initTestCase()
    {
        QFile file(QV_FIXTURE("fixtures/sample-results.json"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // No error object is needed: malformed text gives a null document, which is not an object,
        // so the next check catches it together with a file that holds a list.
        const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
        QVERIFY(document.isObject());
        m_results = JSONValue(QJsonValue(document.object()));
    }

    void taxonomyReadsTheProgression()
    {
        const TaxonomyModel taxonomy = TaxonomyModel::build(m_results);
        QVERIFY(taxonomy.usable);
        QVERIFY(taxonomy.provenance.source == TaxonomyProvenance::Source::labelProgression);
        // Eight weeks of seven days. The silent day is included, and the last timestamp lies 55
        // days after the first.
        QCOMPARE(taxonomy.windows.count(), 56);
        QCOMPARE(taxonomy.windows.labels.front(), QStringLiteral("2024-01-08"));
        QCOMPARE(taxonomy.windows.timestamps.back(), Opt(1709424000000.0));
        // The unknown and the wrongly capitalised labels are left out.
        QCOMPARE(taxonomy.labels.size(), size_t(22));
        QCOMPARE(taxonomy.provenance.observedLabelCount, 22);
        QCOMPARE(taxonomy.families.size(), size_t(9));
        // A family that none of the kept labels belongs to has no entry in the map, not an entry
        // with zeros.
        QVERIFY(!taxonomy.familiesById.contains(TaxonomyFamily::riskSafety));
        QVERIFY(!taxonomy.provenance.sampled);
        QCOMPARE(taxonomy.provenance.analyzerConfidence, Opt(0.85));
        QCOMPARE(taxonomy.provenance.countedMessageCount, Opt(2456));

        // The iterator is dereferenced without a check against the end, so this label must stay in
        // the fixture. The same goes for the two families looked up below.
        const TaxonomyLabel& stonewalling = *taxonomy.labelsById.constFind(QStringLiteral("harm.stonewalling"));
        QCOMPARE(stonewalling.displayLabel, QStringLiteral("Stonewalling"));
        QCOMPARE(stonewalling.count, 80.0);
        QCOMPARE(stonewalling.confidence, 0.85);
        QCOMPARE(stonewalling.evidenceRefs, QStringList({ "msg-0901", "msg-0902" }));
        // The silent day has no rate, for anyone.
        QVERIFY(!stonewalling.rateSeries[30]);
        QVERIFY(!stonewalling.participantRates.you[30]);
        // This is the share that 55 of the label's 80 occurrences would give.
        QVERIFY(near(stonewalling.participantShare.you, 0.6875));

        // Conflict rises from the first half to the second; warmth falls.
        QVERIFY(*taxonomy.familiesById.constFind(TaxonomyFamily::escalationConflict)->trajectory.delta > 0);
        QVERIFY(*taxonomy.familiesById.constFind(TaxonomyFamily::positiveBonding)->trajectory.delta < 0);
        QVERIFY(TaxonomyModel::rawProgression(m_results));
    }

    void phasesTellTheStory()
    {
        const PhaseModel phases = PhaseModel::build(TaxonomyModel::build(m_results));
        QVERIFY(!phases.unavailableReason);
        // Names and spans are gathered first and compared as whole lists, so a failure concerns
        // the story as a whole, including the number of phases.
        QStringList names;
        QStringList spans;
        for (const RelationshipPhase& phase : phases.phases) {
            names << phase.label;
            spans << ExhibitFormat::shortWindow(phase.startLabel) + QStringLiteral(" to ")
                    + ExhibitFormat::shortWindow(phase.endLabel);
        }
        // The second and third names use the same words in the opposite order and are still
        // separate phases, so neighbours merge only when the full name matches, order included.
        QCOMPARE(
            names, QStringList({ "Warm & close", "Distant & pressured", "Pressured & distant", "Repairing & open" }));
        // The spans follow each other day by day: 21 + 3 + 18 + 14 days make the 56 windows.
        QCOMPARE(spans,
            QStringList({ "Jan 8 '24 to Jan 28 '24", "Jan 29 '24 to Jan 31 '24", "Feb 1 '24 to Feb 18 '24",
                "Feb 19 '24 to Mar 3 '24" }));
        // All nine measured families count for the opening phase, as it has no boundary before it.
        QCOMPARE(phases.phases.front().supportingSignalCount, 9);
        QCOMPARE(phases.phases.back().messageCount, Opt(659));
        QVERIFY(phases.phases.back().dominantFamilies.front().family == TaxonomyFamily::repairReconciliation);
    }

    void countedSignals()
    {
        const DeterministicModel model = DeterministicModel::build(m_results);
        QCOMPARE(model.names, (ParticipantNames { "Maya", "Jonah" }));
        QCOMPARE(model.messageCount, Opt(2456));
        QCOMPARE(ExhibitFormat::day(model.firstTsMs), QStringLiteral("Jan 8, 2024"));
        QCOMPARE(ExhibitFormat::day(model.lastTsMs), QStringLiteral("Mar 3, 2024"));
        // Rows come from metrics, the analyzerMetrics group and the resultData container; the pet-name
        // metric holds only an empty text and is left out with the rows whose fields are missing.
        QCOMPARE(model.countedSignals.size(), size_t(30));
        QStringList printed;
        for (const DeterministicSignal& signal : model.countedSignals) {
            // This condition just selects rows; the printed order is that of `countedSignals`, so
            // the comparison below also pins the order of these four.
            if (signal.id == u"response_minutes" || signal.id == u"positivity_reciprocity" || signal.id == u"apologies"
                || signal.id == u"dismissals_made")
                printed << signal.id + QStringLiteral(": ") + ExhibitFormat::byUnit(signal.values.you, signal.unit)
                        + QStringLiteral(" / ") + ExhibitFormat::byUnit(signal.values.partner, signal.unit);
        }
        // The same unit prints as minutes or hours depending on size: 1.6 hr stands for about 96
        // minutes. The last row shows that a signal with one side missing is kept, with a dash for
        // that side.
        QCOMPARE(printed,
            QStringList({ "apologies: 9 / 4", "response_minutes: 15 min / 1.6 hr", "positivity_reciprocity: 73 / 58",
                QString::fromUtf16(u"dismissals_made: \u2014 / 6") }));
    }
};

QV_TEST_CLASS(SampleResultsTest)
#include "SampleResultsTest.moc"
