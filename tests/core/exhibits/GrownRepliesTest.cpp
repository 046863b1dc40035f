/*
 * Builds oversized service replies as JSON, runs them through the model builders and
 * FindingEngine::recurrence, and checks both the results and how many separate memory blocks hold
 * them. The check rests on Qt's implicit sharing: copies of a QList point to the same data until
 * one is modified, so equal addresses prove that a list was not built twice. Helpers at the top
 * shape the replies and count the blocks. The remaining slots check that sharing leaves the family
 * means unchanged and that long replies are cut to their latest windows.
 */
#include "JsonFixtures.h"
#include "TestRegistry.h"

#include "core/exhibits/DeterministicModel.h"
#include "core/exhibits/ExhibitConfig.h"
#include "core/exhibits/FindingEngine.h"
#include "core/exhibits/TaxonomyModel.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSet>
#include <QTest>

using namespace qv;
using namespace qv::test;

namespace {

// The builders take a JSONValue, so each reply is assembled from Qt JSON types and wrapped once at
// the end.
JSONValue value(const QJsonObject& object)
{
    return JSONValue(QJsonValue(object));
}

QJsonArray repeated(const QJsonValue& element, int times)
{
    QJsonArray list;
    for (int i = 0; i < times; ++i)
        list.append(element);
    return list;
}

// Values cycle through 0 to 6 times the step, so a step of 0.1 never exceeds 0.6. The window test
// relies on this to recognise its 0.9.
QJsonArray numbers(int n, double step)
{
    QJsonArray list;
    for (int i = 0; i < n; ++i)
        list.append(step * (i % 7));
    return list;
}

// Gives window names, not dates: "window_0" is the first, so the number equals the index in the
// reply.
QJsonArray days(int n)
{
    QJsonArray list;
    for (int i = 0; i < n; ++i)
        list.append(QStringLiteral("window_%1").arg(i));
    return list;
}

// The older shape puts its lists directly into this data object; the label progression goes one
// level deeper, under its own key.
JSONValue taxonomyResults(const QJsonObject& data)
{
    return value({{"metrics", QJsonObject {{"taxonomy_142", QJsonObject {{"data", data}}}}}});
}

JSONValue progressionResults(const QJsonObject& progression)
{
    return taxonomyResults({{"label_progression_v1", progression}});
}

// Every per-window series the labels hold, counted once per block of memory behind them: series that
// share their data count once.
qsizetype heldSeries(const TaxonomyModel& model)
{
    QSet<const void*> blocks;
    for (const TaxonomyLabel& label : model.labels) {
        for (const SparseSeries* series : {&label.rateSeries, &label.countSeries, &label.participantRates.you,
                 &label.participantRates.partner, &label.participantCounts.you, &label.participantCounts.partner})
            blocks.insert(series->constData());
    }
    return blocks.size();
}

// Counts separate blocks among whole lists. Copying a QList into the vector shares its data, so
// collecting the lists does not raise the result.
template <typename List> qsizetype heldLists(const std::vector<List>& lists)
{
    QSet<const void*> blocks;
    for (const List& list : lists)
        blocks.insert(list.constData());
    return blocks.size();
}

} // namespace

// Replies that repeat an entry or grow one list far beyond the others: every entry is kept as the
// service sent it, but what the build holds grows with the reply, never with a product of its lists.
class GrownRepliesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The held column is the number of separate series expected over all labels. Without sharing,
    // the first row would hold 300 × 6 = 1800 series of 40 slots, and the last 200 × 6 = 1200 of
    // 500.
    void repeatedLabelsShareTheirSeries_data()
    {
        QTest::addColumn<JSONValue>("results");
        QTest::addColumn<int>("entries");
        QTest::addColumn<int>("windows");
        QTest::addColumn<int>("held");

        const int n = 40;
        // Gives repair.accept all six lists: rates and counts overall, then rates and counts for
        // each of the two senders. That is where the expected 6 comes from.
        const QJsonObject everyList {{"x", days(n)}, {"window_message_counts", numbers(n, 1)},
            {"series", QJsonObject {{"repair.accept", numbers(n, 0.1)}}},
            {"counts", QJsonObject {{"repair.accept", numbers(n, 1)}}},
            {"by_sender",
                QJsonObject {{"you", QJsonObject {{"repair.accept", numbers(n, 0.1)}}},
                    {"partner", QJsonObject {{"repair.accept", numbers(n, 0.2)}}}}},
            {"by_sender_counts",
                QJsonObject {{"you", QJsonObject {{"repair.accept", numbers(n, 1)}}},
                    {"partner", QJsonObject {{"repair.accept", numbers(n, 2)}}}}},
            {"sender_message_counts", QJsonObject {{"you", numbers(n, 1)}, {"partner", numbers(n, 1)}}},
            {"labels",
                repeated(QJsonObject {{"label", "repair.accept"}, {"support", QJsonObject {{"total", 3}}}}, 300)}};
        // One label named 300 times: its six series are read once.
        QTest::newRow("one label named many times") << progressionResults(everyList) << 300 << n << 6;

        // Three different labels, so the single block expected below cannot come from reading one
        // name only once.
        QJsonArray unlisted;
        for (const char* id : {"repair.accept", "emotion.joy", "harm.darvo"})
            unlisted.append(QJsonObject {{"label", id}, {"support", QJsonObject {{"total", 2}}}});
        const QJsonObject noLists {{"x", days(n)}, {"series", QJsonObject {}}, {"labels", unlisted}};
        // Labels without lists hold the same missing slots.
        QTest::newRow("labels without lists") << progressionResults(noLists) << 3 << n << 1;

        const QJsonObject timeline {{"canonical_timeline", repeated(QJsonObject {}, 500)},
            {"top_labels", repeated(QJsonObject {{"label", "repair.accept"}, {"count", 5}}, 200)}};
        // The older shape has no per-label series: every label holds the same missing slots.
        QTest::newRow("older shape, empty buckets") << taxonomyResults(timeline) << 200 << 500 << 1;
    }

    void repeatedLabelsShareTheirSeries()
    {
        QFETCH(JSONValue, results);
        QFETCH(int, entries);
        QFETCH(int, windows);
        QFETCH(int, held);
        const TaxonomyModel model = TaxonomyModel::build(results);
        QVERIFY(model.usable);
        // Repeats are not merged: each entry of the reply keeps its own label, and only the series
        // behind it are shared.
        QCOMPARE(model.labels.size(), size_t(entries));
        QCOMPARE(model.windows.count(), qsizetype(windows));
        for (const TaxonomyLabel& label : model.labels) {
            // The sizes rule out a low block count caused by empty series: missing values still
            // fill one slot per window.
            QCOMPARE(label.rateSeries.size(), qsizetype(windows));
            QCOMPARE(label.participantCounts.partner.size(), qsizetype(windows));
        }
        QCOMPARE(heldSeries(model), qsizetype(held));
        // The families read each shared series once and still weigh every entry.
        QCOMPARE(model.labels.front().rateSeries, model.labels.back().rateSeries);
        for (const TaxonomyFamilyModel& family : model.families)
            QCOMPARE(family.rateSeries.size(), qsizetype(windows));
    }

    // In the first window the mean is (3 × 0.1 + 0.5) / 4 = 0.2; counting the repeated label once
    // would give 0.3.
    void repeatedLabelKeepsItsFamilyMean()
    {
        // A label named three times beside another: the family mean weighs each entry, as before.
        const QJsonObject data {{"x", days(2)},
            {"series",
                QJsonObject {{"repair.accept", QJsonArray {0.1, 0.3}}, {"repair.apology_full", QJsonArray {0.5}}}},
            {"labels",
                QJsonArray {QJsonObject {{"label", "repair.accept"}}, QJsonObject {{"label", "repair.apology_full"}},
                    QJsonObject {{"label", "repair.accept"}}, QJsonObject {{"label", "repair.accept"}}}}};
        const TaxonomyModel model = TaxonomyModel::build(progressionResults(data));
        QCOMPARE(model.families.size(), size_t(1));
        const SparseSeries& rates = model.families.front().rateSeries;
        QCOMPARE(rates.size(), 2);
        QVERIFY(qFuzzyCompare(*rates[0], (3 * 0.1 + 0.5) / 4));
        // The second label's list ends after one value. Its missing slot is left out of the mean
        // and not read as zero, which would give 0.9 / 4 = 0.225.
        QVERIFY(qFuzzyCompare(*rates[1], 0.3));
    }

    // Each reply is five windows too long, so indexes 0 to 4 are dropped and index 5 becomes the
    // first kept. That slot alone is set to 0.9, which shows whether names and values were cut at
    // the same place.
    void windowsAreBoundedToTheMostRecent_data()
    {
        QTest::addColumn<JSONValue>("results");
        QTest::addColumn<QString>("firstKept");

        const int bound = ExhibitConfig::Budget::taxonomyWindows;
        const int n = bound + 5;
        QJsonArray rates = numbers(n, 0.1);
        rates[5] = 0.9;
        const QJsonObject progression {{"x", days(n)}, {"series", QJsonObject {{"repair.accept", rates}}},
            {"labels", QJsonArray {QJsonObject {{"label", "repair.accept"}}}}};
        QTest::newRow("label progression") << progressionResults(progression) << QStringLiteral("window_5");

        QJsonArray buckets = repeated(QJsonObject {}, n);
        buckets[5] = QJsonObject {{"message_count", 0.9}};
        const QJsonObject timeline {{"canonical_timeline", buckets},
            {"top_labels", QJsonArray {QJsonObject {{"label", "repair.accept"}, {"count", 5}}}}};
        // The buckets carry no names, so the windows are numbered from 1 by position in the full
        // reply: index 5 is "window_6", where the other shape keeps the reply's own "window_5".
        QTest::newRow("older shape") << taxonomyResults(timeline) << QStringLiteral("window_6");
    }

    void windowsAreBoundedToTheMostRecent()
    {
        QFETCH(JSONValue, results);
        QFETCH(QString, firstKept);
        const TaxonomyModel model = TaxonomyModel::build(results);
        const qsizetype bound = ExhibitConfig::Budget::taxonomyWindows;
        // Names, message counts, label rates and family rates must all have the same length, since
        // one index addresses the same window in each of them.
        QCOMPARE(model.windows.count(), bound);
        QCOMPARE(model.windows.labels.front(), firstKept);
        QCOMPARE(model.windows.messageCounts.size(), bound);
        QCOMPARE(model.labels.front().rateSeries.size(), bound);
        QCOMPARE(model.families.front().rateSeries.size(), bound);
        // Every list is read from the same window on: the reply's sixth value is the first kept.
        const std::optional<double> first = model.provenance.source == TaxonomyProvenance::Source::labelProgression
            ? model.labels.front().rateSeries.front()
            : model.windows.messageCounts.front();
        QCOMPARE(first, std::optional(0.9));
    }

    void loopsShareTheirEpisodes()
    {
        // 200 loops and 300 episodes of one type, 100 of another: each loop type's episodes are
        // gathered once and every loop of that type holds the same list.
        QJsonArray loops = repeated(QJsonObject {{"loop_type", "escalation_repeat"}, {"count", 4}}, 200);
        loops.append(QJsonObject {{"loop_type", "healthy_ritual"}, {"count", 3}});
        QList<JSONValue> episodes;
        // Every fourth episode, from index 3 on, is of the second type: 100 of 400, which leaves
        // 300 for the first.
        for (int i = 0; i < 400; ++i) {
            episodes << value({{"recurrence_type", i % 4 == 3 ? "healthy_ritual" : "escalation_repeat"},
                {"exemplar_refs", QJsonArray {QStringLiteral("m%1").arg(i)}}});
        }
        const FindingEngine::Candidates found = FindingEngine::recurrence(value({{"dominant_loops", loops}}), episodes);
        // One candidate per loop, 200 + 1, with repeats kept in order, so front and back belong to
        // different types.
        QCOMPARE(found.size(), size_t(201));
        std::vector<QList<JSONValue>> held;
        for (const FindingCandidate& candidate : found)
            held.push_back(candidate.payload.episodes);
        // Two types, two lists. If every loop gathered its own, the candidates would hold 200 ×
        // 300 + 100 = 60100 episodes.
        QCOMPARE(heldLists(held), qsizetype(2));
        QCOMPARE(found.front().payload.episodes.size(), 300);
        QCOMPARE(found.back().payload.episodes.size(), 100);
        // Stops at eight references although 300 episodes offer one each. m3 and m7 are absent
        // because they belong to the other type.
        QCOMPARE(found.front().evidenceRefs, QStringList({"m0", "m1", "m2", "m4", "m5", "m6", "m8", "m9"}));
        QCOMPARE(found.back().evidenceRefs.front(), QStringLiteral("m3"));
        QCOMPARE(found.back().evidenceCoverage, 1.0);
    }

    void evidenceOfOneMetricIsReadOnce()
    {
        // Five catalogue rows read the same metric; its evidence, ids repeated, is read once for all.
        QJsonArray evidence;
        // The ids run from m0 to m999 three times over, so 3000 entries hold 1000 different ones.
        for (int i = 0; i < 3000; ++i)
            evidence.append(QJsonObject {{"id", QStringLiteral("m%1").arg(i % 1000)}});
        const QJsonObject counts {{"validation", 1}, {"compliments", 2}, {"support", 3}, {"humor", 4}, {"negative", 5}};
        const JSONValue results = value({{"metrics",
            QJsonObject {{"gottman_ratio",
                QJsonObject {{"data", QJsonObject {{"you", counts}, {"partner", counts}, {"evidence", evidence}}}}}}}});
        const DeterministicModel model = DeterministicModel::build(results);
        std::vector<QStringList> held;
        for (const DeterministicSignal& signal : model.countedSignals) {
            // The model may hold rows of other metrics, whose evidence would add blocks of its own
            // to the count.
            if (signal.metricKey == u"gottman_ratio")
                held.push_back(signal.evidenceRefs);
        }
        QCOMPARE(held.size(), size_t(5));
        QCOMPARE(heldLists(held), qsizetype(1));
        // Repeated ids are dropped and the first occurrence sets the order, so the list ends with
        // m999 and is not cut short.
        QCOMPARE(held.front().size(), 1000);
        QCOMPARE(held.front().first(3), QStringList({"m0", "m1", "m2"}));
        QCOMPARE(held.front().back(), QStringLiteral("m999"));
    }
};

// As with any Q_OBJECT class in a .cpp file, the moc include has to follow the class definition.
QV_TEST_CLASS(GrownRepliesTest)
#include "GrownRepliesTest.moc"
