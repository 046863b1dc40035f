/*
 * Loads the built-in sample report once and runs its results through the taxonomy, phase and
 * counted-signal builders. The tests mostly check rules that must hold between the parts, such as
 * matching totals and phases without gaps, rather than exact rates. `initTestCase` fills
 * `m_results` before the other slots run, and these only read it.
 */
#include "SeriesFixtures.h"
#include "TestRegistry.h"

#include "core/exhibits/DeterministicModel.h"
#include "core/exhibits/ExhibitFormat.h"
#include "core/exhibits/PhaseModel.h"
#include "core/exhibits/TaxonomyModel.h"
#include "core/report/ReportPayload.h"

#include <QTest>

using namespace qv;
using namespace qv::test;

// The built-in sample report, read from the resources as the reveal reads it, through the taxonomy,
// the phases and the counted signals.
class SampleReportRunTest : public QObject
{
    Q_OBJECT

    JSONValue m_results;

private Q_SLOTS:
    void initTestCase()
    {
        // Both steps write to the same text, which is printed if either fails. Each optional is
        // checked before it is dereferenced, and Qt Test skips the remaining slots when this one
        // fails.
        QString error;
        const std::optional<QByteArray> bytes = ReportPayload::readSample(&error);
        QVERIFY2(bytes, qPrintable(error));
        const std::optional<JobReport> job = ReportPayload::parse(*bytes, &error);
        QVERIFY2(job, qPrintable(error));
        m_results = job->results;
    }

    void taxonomy()
    {
        const TaxonomyModel taxonomy = TaxonomyModel::build(m_results);
        QVERIFY(taxonomy.usable);
        QVERIFY(taxonomy.provenance.source == TaxonomyProvenance::Source::labelProgression);
        QCOMPARE(taxonomy.provenance.observedLabelCount, int(taxonomy.labels.size()));
        const qsizetype n = taxonomy.windows.count();
        // Eight is also the smallest number of windows that the phase tests split, so a shorter
        // sample would break the phase test below.
        QVERIFY(n >= 8);
        // Daily windows: every label is a day, one day apart.
        for (qsizetype i = 0; i < n; ++i) {
            // Checked before the subtraction below, which dereferences this timestamp and the one
            // from the previous round. A skipped day fails as well, since the gap would then be
            // 172800000.
            QVERIFY2(taxonomy.windows.timestamps[i], qPrintable(taxonomy.windows.labels[i]));
            if (i > 0)
                QCOMPARE(*taxonomy.windows.timestamps[i] - *taxonomy.windows.timestamps[i - 1], 86400000.0);
        }
        for (const TaxonomyLabel& label : taxonomy.labels) {
            QVERIFY(TaxonomyVocabulary::familyByLabel().contains(label.id));
            // Windows and rates are matched by index, so a series must have exactly one entry per
            // window, present or absent.
            QCOMPARE(label.rateSeries.size(), n);
            QCOMPARE(label.participantRates.partner.size(), n);
            QVERIFY(label.confidence > 0 && label.confidence <= 1);
            QVERIFY(!label.displayLabel.isEmpty());
        }
        double familyTotal = 0;
        for (const TaxonomyFamilyModel& family : taxonomy.families)
            familyTotal += family.count;
        double labelTotal = 0;
        for (const TaxonomyLabel& label : taxonomy.labels)
            labelTotal += label.count;
        // The two sums agree only if the families account for the same occurrences as the labels;
        // a label lost from its family or counted in two would show here.
        QCOMPARE(familyTotal, labelTotal);
        QVERIFY(TaxonomyModel::rawProgression(m_results));
    }

    void phasesCoverTheHistory()
    {
        const TaxonomyModel taxonomy = TaxonomyModel::build(m_results);
        const PhaseModel model = PhaseModel::build(taxonomy);
        QVERIFY2(!model.unavailableReason, qPrintable(model.unavailableReason.value_or(QString())));
        QVERIFY(model.phases.size() >= 2 && model.phases.size() <= 5);
        // Holds the window at which the next phase must start. With phases 0 to 7 and 8 to 15 it
        // goes 0, 8, 16 and ends at the window count, so gaps, overlaps and a missing tail all
        // fail.
        int next = 0;
        double messages = 0;
        bool conflictChapter = false;
        for (const RelationshipPhase& phase : model.phases) {
            QCOMPARE(phase.startIndex, next);
            QCOMPARE(phase.windowCount, phase.endIndex - phase.startIndex + 1);
            QCOMPARE(phase.startLabel, taxonomy.windows.labels[phase.startIndex]);
            QVERIFY(phase.separation >= 0 && phase.separation <= 1);
            QVERIFY(phase.dominantFamilies.size() <= 3);
            for (size_t d = 1; d < phase.dominantFamilies.size(); ++d)
                QVERIFY(phase.dominantFamilies[d - 1].lift >= phase.dominantFamilies[d].lift);
            if (!phase.dominantFamilies.empty()) {
                const TaxonomyFamily lead = phase.dominantFamilies.front().family;
                // Stays true once one phase is led by a conflict family. The iterators come from
                // separate calls, so `conflict()` has to return a reference to one list and not a
                // fresh copy.
                conflictChapter = conflictChapter
                    || std::find(TaxonomyFamily::conflict().begin(), TaxonomyFamily::conflict().end(), lead)
                        != TaxonomyFamily::conflict().end();
            }
            messages += phase.messageCount.value_or(0);
            next = phase.endIndex + 1;
        }
        QCOMPARE(next, int(taxonomy.windows.count()));
        // A phase without a message count adds 0 above, so lost counts show up as a difference
        // here.
        QCOMPARE(messages, *taxonomy.provenance.countedMessageCount);
        // The sample's couple goes through a rough stretch.
        QVERIFY(conflictChapter);
    }

    void countedSignals()
    {
        const DeterministicModel model = DeterministicModel::build(m_results);
        QCOMPARE(model.names, (ParticipantNames { "Sam", "Jordan" }));
        QVERIFY(model.messageCount);
        QCOMPARE(ExhibitFormat::day(model.firstTsMs), QStringLiteral("Mar 3, 2025"));
        QCOMPARE(ExhibitFormat::day(model.lastTsMs), QStringLiteral("Jun 29, 2025"));
        // This number belongs to the sample: adding or removing a metric there changes it.
        QCOMPARE(model.countedSignals.size(), size_t(44));
        const DeterministicSignal& sent = model.countedSignals.front();
        QCOMPARE(sent.id, QStringLiteral("messages_sent"));
        QCOMPARE(sent.total, model.messageCount);
        for (const DeterministicSignal& signal : model.countedSignals) {
            // One side is enough for a row to be listed. The next check asks for more: in this
            // sample the `you` side must print as a real figure in every row.
            QVERIFY(signal.values.you || signal.values.partner);
            QVERIFY(ExhibitFormat::byUnit(signal.values.you, signal.unit) != ExhibitFormat::missing());
        }
        QVERIFY(DeterministicModel::metricEntry(m_results, u"relationship_changepoint"));
    }
};

QV_TEST_CLASS(SampleReportRunTest)
#include "SampleReportRunTest.moc"
