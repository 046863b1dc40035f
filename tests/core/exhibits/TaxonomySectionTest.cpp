/*
 * Checks where in a results object the taxonomy data is looked for, and which candidate wins when
 * several are there. The progression tests write the word PROGRESSION into their JSON; results()
 * swaps it for one small valid progression and parses the text, and TaxonomyModel::build reads the
 * outcome. The cases set snake-case keys against camel-case ones, and the taxonomy entry against
 * its nested objects and the top level. They then look at usability, source, confidence and
 * evidence, which show what was picked.
 */
#include "JsonFixtures.h"
#include "SeriesFixtures.h"
#include "TestRegistry.h"

#include "core/exhibits/TaxonomyModel.h"

#include <QTest>

using namespace qv;
using namespace qv::test;

namespace {

// A minimal readable progression: two day windows, one label.
const char* kProgression = R"({"x": ["2024-03-05", "2024-03-06"], "window_message_counts": [10, 12],
    "series": {"harm.stonewalling": [0.1, 0.2]},
    "labels": [{"label": "harm.stonewalling", "support": {"you": 3, "partner": 1, "total": 4}}]})";

// The replacement is case-sensitive, so keys such as label_progression_v1 are left alone. Tests
// that fill %1 with arg() do so before calling this, which lets the inserted text use the
// placeholder word too.
JSONValue results(const QString& text)
{
    QString filled = text;
    filled.replace(QStringLiteral("PROGRESSION"), QString::fromUtf8(kProgression));
    return json(filled.toUtf8().constData());
}

} // namespace

class TaxonomySectionTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Rows that hold a readable progression but expect false show that its place matters, not just
    // its content.
    void entryPlacement_data()
    {
        QTest::addColumn<QString>("results");
        QTest::addColumn<bool>("usable");
        QTest::newRow("metrics, snake key, data object")
            << R"({"metrics": {"taxonomy_142": {"data": {"label_progression_v1": PROGRESSION}}}})" << true;
        QTest::newRow("fullMetrics, camel key, no data")
            << R"({"fullMetrics": {"taxonomy142": {"labelProgressionV1": PROGRESSION}}})" << true;
        // The first container is chosen because it is present, even though it is empty, so the
        // entry in fullMetrics is not reached.
        QTest::newRow("empty metrics hides fullMetrics")
            << R"({"metrics": {}, "fullMetrics": {"taxonomy_142": {"label_progression_v1": PROGRESSION}}})" << false;
        // A "data" member that is not an object is ignored, and the progression beside it is read
        // from the entry itself.
        QTest::newRow("data that is a list uses the entry")
            << R"({"metrics": {"taxonomy_142": {"data": [1], "label_progression_v1": PROGRESSION}}})" << true;
        QTest::newRow("contract pipeline")
            << R"({"metrics": {"taxonomy_142": {"contract_v1": {"pipeline": {"label_progression_v1": PROGRESSION}}}}})"
            << true;
        QTest::newRow("pipeline_v1")
            << R"({"metrics": {"taxonomy_142": {"pipeline_v1": {"label_progression_v1": PROGRESSION}}}})" << true;
        // The progression at the top level serves as a fallback for an existing taxonomy entry.
        // Without such an entry the model stays empty, even though the data is readable; the next
        // row adds one and succeeds.
        QTest::newRow("top-level progression needs an entry") << R"({"label_progression_v1": PROGRESSION})" << false;
        QTest::newRow("top-level progression beside an entry")
            << R"({"metrics": {"taxonomy_142": {"confidence": {"label": "high"}}}, "label_progression_v1": PROGRESSION})"
            << true;
        QTest::newRow("results not an object") << "[1, 2]" << false;
        QTest::newRow("nothing") << "{}" << false;
    }

    void entryPlacement()
    {
        QFETCH(QString, results);
        QFETCH(bool, usable);
        // The fetched variable hides the helper of the same name, so the leading :: is needed to
        // reach the function.
        const TaxonomyModel model = TaxonomyModel::build(::results(results));
        QCOMPARE(model.usable, usable);
        if (usable) {
            QVERIFY(model.provenance.source == TaxonomyProvenance::Source::labelProgression);
            // The count is the stated support total of 4, not a sum over the windows.
            QCOMPARE(model.labels.front().count, 4.0);
        } else {
            // A refused input leaves no half-filled model behind: neither labels nor windows.
            QCOMPARE(model.labels.size(), size_t(0));
            QCOMPARE(model.windows.count(), 0);
        }
    }

    // A progression qualifies with a non-empty "x", "labels" and "series". A candidate that falls
    // short does not end the search; the next place is tried.
    void progressionCandidatesNeedTheirThreeMembers()
    {
        // An empty "x" in the entry is passed over for the one at the top level of the results.
        const TaxonomyModel model = TaxonomyModel::build(results(
            R"({"metrics": {"taxonomy_142": {"label_progression_v1": {"x": [], "labels": [1], "series": {}}}},
                "labelProgressionV1": PROGRESSION})"));
        QVERIFY(model.usable);
        QCOMPARE(model.windows.labels, QStringList({ "2024-03-05", "2024-03-06" }));
        // rawProgression looks at the top level without asking for a taxonomy entry, unlike build,
        // which refuses these same results in entryPlacement().
        const auto raw = TaxonomyModel::rawProgression(results(R"({"label_progression_v1": PROGRESSION})"));
        QVERIFY(raw);
        QCOMPARE(raw->value(QStringLiteral("x")).toArray().size(), 2);
        // "series" is missing here, so the candidate does not qualify although its other two lists
        // are filled.
        QVERIFY(!TaxonomyModel::rawProgression(results(R"({"label_progression_v1": {"x": [1], "labels": [1]}})")));
        QVERIFY(!TaxonomyModel::rawProgression(json("[]")));
    }

    // The rows are members of the taxonomy entry. A confidence may be a word, matched in any case,
    // or a number, which may also be written as text; figures above one are read as percentages,
    // so 72 becomes 0.72.
    void analyzerConfidence_data()
    {
        QTest::addColumn<QString>("confidence");
        QTest::addColumn<Opt>("expected");
        QTest::addColumn<bool>("degraded");
        QTest::newRow("word in capitals") << R"("confidence": {"label": "HIGH"})" << Opt(0.85) << false;
        QTest::newRow("percentage") << R"("confidence": {"score": 72})" << Opt(0.72) << false;
        // A null label counts as absent, and the search moves on to the score.
        QTest::newRow("null label, text score")
            << R"("confidence": {"label": null, "score": "0.4"})" << Opt(0.4) << false;
        // A word outside the known ones gives no figure at all, which differs from "none", a known
        // word worth 0.
        QTest::newRow("unknown word") << R"("confidence": {"label": "very high"})" << Opt() << false;
        QTest::newRow("moderate") << R"("confidence": {"value": "Moderate"})" << Opt(0.62) << false;
        QTest::newRow("none word") << R"("confidence": {"label": "none"})" << Opt(0.0) << false;
        // One is taken as the full fraction, not as one percent.
        QTest::newRow("one stays one") << R"("confidence": {"score": 1})" << Opt(1.0) << false;
        // The confidence must be an object. A bare number is ignored, and in the next row the one
        // in contract_v1 is used instead.
        QTest::newRow("bare number") << R"("confidence": 0.9)" << Opt() << false;
        QTest::newRow("bare number, contract object")
            << R"("confidence": 0.9, "contract_v1": {"confidence": {"score": 0.5}})" << Opt(0.5) << false;
        // Either flag is enough: fallback_mode marks the result degraded although degraded_mode
        // says false.
        QTest::newRow("fallback mode") << R"("confidence": {"score": 0.7, "degraded_mode": false, "fallback_mode": 1})"
                                       << Opt(0.7) << true;
        QTest::newRow("degraded mode") << R"("confidence": {"degraded_mode": "yes"})" << Opt() << true;
    }

    void analyzerConfidence()
    {
        QFETCH(QString, confidence);
        QFETCH(Opt, expected);
        QFETCH(bool, degraded);
        const TaxonomyModel model = TaxonomyModel::build(
            results(QStringLiteral(R"({"metrics": {"taxonomy_142": {%1, "label_progression_v1": PROGRESSION}}})")
                        .arg(confidence)));
        QVERIFY(near(model.provenance.analyzerConfidence, expected));
        QCOMPARE(model.provenance.degradedMode, degraded);
        // The label's confidence follows: support 4 of 40.
        const double factor = expected ? std::clamp(*expected, 0.0, 1.0) : 0.55;
        // The support part is 0.45 + 0.55 * 0.1 = 0.505. With "HIGH" that gives 0.505 * 0.85 =
        // 0.42925; in the fallback row it gives 0.505 * 0.7 * 0.7 = 0.24745. An absent figure is
        // replaced by 0.55, while the 0 of "none" is kept and makes the product 0.
        QVERIFY(near(model.labels.front().confidence, (0.45 + 0.55 * 0.1) * factor * (degraded ? 0.7 : 1.0)));
    }

    // References are collected from the entry's evidence, then the contract's, then the manifest,
    // and keep that order. Ids and label names are trimmed, and numeric ids become text.
    void evidenceIsFiledByLabel()
    {
        const TaxonomyModel model = TaxonomyModel::build(results(R"({"metrics": {"taxonomy_142": {
            "label_progression_v1": PROGRESSION,
            "evidence": [{"id": 12, "labels": ["harm.stonewalling", {"label": "harm.stonewalling"}]},
                         {"ref": "", "labels": ["harm.stonewalling"]},
                         {"ref": " m-3 ", "labels": [{"name": "x"}, {"label": null}, " harm.stonewalling "]},
                         "not an item"],
            "contract_v1": {"evidence": [{"evidence_id": "c1", "labels": ["harm.stonewalling"]}]},
            "evidence_manifest": {"items": [{"message_id": 12, "labels": ["harm.stonewalling"]},
                                            {"message_id": "m9", "labels": ["harm.stonewalling"]}]},
            "evidenceManifest": {"items": [{"id": "never", "labels": ["harm.stonewalling"]}]}}}})"));
        // "12" appears once although its item names the label twice and the manifest repeats the
        // id. The item with an empty reference and the one that is not an object are dropped, and
        // "never" is not read because evidence_manifest is present.
        QCOMPARE(model.labels.front().evidenceRefs, QStringList({ "12", "m-3", "c1", "m9" }));
    }

    // Presence of the key decides, not its content: with evidence_manifest there, even a null item
    // list keeps evidenceManifest from being read.
    void manifestSecondSpellingOnlyWhenTheFirstIsAbsent()
    {
        const TaxonomyModel model = TaxonomyModel::build(results(R"({"metrics": {"taxonomy_142": {
            "label_progression_v1": PROGRESSION,
            "evidence_manifest": {"items": null},
            "evidenceManifest": {"items": [{"id": "e1", "labels": ["harm.stonewalling"]}]}}}})"));
        QCOMPARE(model.labels.front().evidenceRefs, QStringList());
        const TaxonomyModel other = TaxonomyModel::build(results(R"({"metrics": {"taxonomy_142": {
            "label_progression_v1": PROGRESSION,
            "evidenceManifest": {"items": [{"id": "e1", "labels": ["harm.stonewalling"]}]}}}})"));
        QCOMPARE(other.labels.front().evidenceRefs, QStringList({ "e1" }));
    }

    // The timeline supplies the windows and the top labels supply the labels, so a model from this
    // source is usable just when both lists are found and filled.
    void timelineNeedsBothLists_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<bool>("usable");
        QTest::newRow("both")
            << R"("timeline": [{"start_ts_ms": 1709596800000}], "top_labels": [{"label": "repair.accept", "count": 3}])"
            << true;
        QTest::newRow("timeline only") << R"("timeline": [{"start_ts_ms": 1709596800000}])" << false;
        QTest::newRow("top labels only") << R"("top_labels": [{"label": "repair.accept", "count": 3}])" << false;
        // An empty list is passed over for the next spelling, the two lists may come from
        // different objects, and a single empty bucket is enough to make one window.
        QTest::newRow("empty canonical timeline falls through")
            << R"("canonical_timeline": [], "timeline": [{}], "contract_v1": {"top_labels": [{"label": "repair.accept", "count": 3}]})"
            << true;
    }

    void timelineNeedsBothLists()
    {
        QFETCH(QString, entry);
        QFETCH(bool, usable);
        const TaxonomyModel model
            = TaxonomyModel::build(results(QStringLiteral(R"({"metrics": {"taxonomy_142": {%1}}})").arg(entry)));
        QCOMPARE(model.usable, usable);
        if (usable)
            QVERIFY(model.provenance.source == TaxonomyProvenance::Source::familyTimeline);
    }
};

QV_TEST_CLASS(TaxonomySectionTest)
#include "TaxonomySectionTest.moc"
