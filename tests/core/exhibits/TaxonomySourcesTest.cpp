/*
 * Checks the figures read from the two shapes of taxonomy data after the right one has been found.
 * The helpers wrap a fragment of JSON members into a complete results object, so each test spells
 * out just the part it is about, and TaxonomyModel::build does the reading. The progression tests
 * cover rates and counts per window, and the timeline tests cover date buckets with top labels
 * that have totals but no series. Both groups also check how unreadable or null values are
 * treated, and when the data is called sampled.
 */
#include "JsonFixtures.h"
#include "SeriesFixtures.h"
#include "TestRegistry.h"

#include "core/exhibits/TaxonomyModel.h"

#include <QTest>

using namespace qv;
using namespace qv::test;

namespace {

// Results whose taxonomy entry holds `entry` (JSON members) and, when given, a progression.
TaxonomyModel fromEntry(const QString& entry)
{
    // The entry text goes in as bare members without outer braces, because the template supplies
    // them.
    return TaxonomyModel::build(json(QStringLiteral(R"({"metrics": {"taxonomy_142": {%1}}})").arg(entry).toUtf8()));
}

// Puts the progression into an entry, with further entry members after it when given. The comma is
// added just for a non-empty extra, as JSON allows none at the end.
TaxonomyModel fromProgression(const QString& progression, const QString& entryExtra = {})
{
    // Passing both texts in one arg() call fills the places in a single pass, so a percent sign
    // inside the progression cannot be taken for a place marker.
    return fromEntry(QStringLiteral(R"("label_progression_v1": %1%2)")
                         .arg(progression, entryExtra.isEmpty() ? QString() : QStringLiteral(", ") + entryExtra));
}

// Returns the single label as a reference into the model, so the model must outlive its use. The
// assertion is checked in debug builds.
const TaxonomyLabel& only(const TaxonomyModel& model)
{
    Q_ASSERT(model.labels.size() == 1);
    return model.labels.front();
}

} // namespace

// The two source shapes of the taxonomy: the label progression and the older family timeline.
class TaxonomySourcesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Follows one label over three windows whose lists are too short, too long or partly
    // unreadable. The number of entries in "x" fixes the length: shorter lists are filled with
    // absent slots and longer ones are cut.
    void progressionWindowsAndGates()
    {
        const TaxonomyModel model = fromProgression(R"({
            "x": ["2024-03-05", "2024-03-06", "w3"],
            "window_message_counts": [10, 0],
            "sender_message_counts": {"you": [4, 0, null], "partner": [6, "2", 5, 99]},
            "series": {"harm.stonewalling": [0.25, 0.5, " 0.25 ", 0.9]},
            "counts": {"harm.stonewalling": [2, 1]},
            "by_sender": {"you": {"harm.stonewalling": [0.5, 0.5, 0.5]},
                          "partner": {"harm.stonewalling": ["25%", 0.5, 0.1]}},
            "bySenderCounts": {"you": {"harm.stonewalling": [1, 1, 1]}, "partner": {"harm.stonewalling": [3]}},
            "labels": [{"label": "harm.stonewalling", "support": {"you": 3, "partner": 1, "total": 4}}]})");
        QCOMPARE(model.windows.labels, QStringList({ "2024-03-05", "2024-03-06", "w3" }));
        // Timestamps come from the window names, read as dates at midnight UTC; "w3" is no date
        // and has none.
        QVERIFY(near(model.windows.timestamps, S { 1709596800000.0, 1709683200000.0, none }));
        QVERIFY(near(model.windows.messageCounts, S { 10.0, 0.0, none }));
        // The text "2" is read as a number, and the 99 lies beyond the third window.
        QVERIFY(near(model.windows.senderCounts.partner, S { 6.0, 2.0, 5.0 }));

        const TaxonomyLabel& label = only(model);
        // Window 2 is known to be empty; window 3's count is unknown, so its rate stands; the list's
        // fourth element lies beyond the windows.
        QVERIFY2(near(label.rateSeries, S { 0.25, none, 0.25 }), qPrintable(describe(label.rateSeries)));
        // The label's own counts are not held back by the empty second window, unlike its rates:
        // the 1 stays.
        QVERIFY(near(label.countSeries, S { 2.0, 1.0, none }));
        // A person's rate needs a known, positive sent count at that window.
        QVERIFY(near(label.participantRates.you, S { 0.5, none, none }));
        // The partner's message count is known and positive in every window, so the first slot is
        // absent because "25%" cannot be read as a number.
        QVERIFY(near(label.participantRates.partner, S { none, 0.5, 0.1 }));
        // Counts per person pass the same test as their rates: with 4, 0 and an unknown number of
        // messages sent, just the first window stands.
        QVERIFY(near(label.participantCounts.you, S { 1.0, none, none }));
        QVERIFY(near(label.participantCounts.partner, S { 3.0, none, none }));
        // The total comes from "support". Adding up the window counts would have given 2 + 1 = 3.
        QCOMPARE(label.count, 4.0);
        QCOMPARE(label.countByParticipant, (ParticipantPair { 3.0, 1.0 }));
        QCOMPARE(label.participantShare, (ParticipantPair { 0.75, 0.25 }));
        // Windows with a rate are counted, so the second one is left out, and the coverage is 2 of
        // 3.
        QCOMPARE(label.presentWindows, 2);
        QVERIFY(near(label.windowCoverage, 2.0 / 3.0));
        QCOMPARE(label.displayLabel, QStringLiteral("Stonewalling"));
        QCOMPARE(label.familyLabel(), QStringLiteral("Withdrawal & avoidance"));
        // The first window is the early half. The late half holds an absent slot and 0.25, and the
        // gap does not pull its mean down.
        QVERIFY(near(label.trajectory.earlyMean, 0.25));
        QVERIFY(near(label.trajectory.lateMean, 0.25));
        QVERIFY(model.provenance.scale == TaxonomyProvenance::Scale::fractionOfWindowMessages);
        QCOMPARE(model.provenance.observedLabelCount, 1);
        // No total is stated, so the known window counts are added: 10 + 0.
        QVERIFY(near(model.provenance.countedMessageCount, 10.0));
    }

    // Each item is placed before a second, valid label, so a dropped item shows as one label fewer
    // while the model still has something to read.
    void progressionLabelItems_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<bool>("kept");
        QTest::addColumn<double>("count");
        QTest::addColumn<ParticipantPair>("share");
        QTest::addColumn<QString>("display");
        QTest::newRow("total only") << R"({"label": "harm.stonewalling", "support": {"total": 4}})" << true << 4.0
                                    << ParticipantPair {} << "Stonewalling";
        QTest::newRow("no support") << R"({"label": "harm.stonewalling"})" << true << 0.0 << ParticipantPair {}
                                    << "Stonewalling";
        // Ids are matched with regard to case, but the next row shows that blanks around them are
        // removed.
        QTest::newRow("capitalised id") << R"({"label": "Harm.stonewalling"})" << false << 0.0 << ParticipantPair {}
                                        << "";
        QTest::newRow("id with blanks") << R"({"label": " harm.stonewalling "})" << true << 0.0 << ParticipantPair {}
                                        << "Stonewalling";
        QTest::newRow("display label") << R"({"label": "harm.stonewalling", "displayLabel": "Shutting down"})" << true
                                       << 0.0 << ParticipantPair {} << "Shutting down";
        // An empty text does not count as a name, so the second spelling is tried.
        QTest::newRow("empty display label falls back")
            << R"({"label": "harm.stonewalling", "display_label": "", "displayLabel": "Walls"})" << true << 0.0
            << ParticipantPair {} << "Walls";
        // The unreadable total gives a count of 0 and is not replaced by the sum of the two
        // people. The shares are still worked out from the 2 for "you", which leaves the partner
        // with 0.
        QTest::newRow("text support") << R"({"label": "harm.stonewalling", "support": {"you": "2", "total": "x"}})"
                                      << true << 0.0 << ParticipantPair { 1.0, 0.0 } << "Stonewalling";
        QTest::newRow("no label member") << R"({"id": "harm.stonewalling"})" << false << 0.0 << ParticipantPair {}
                                         << "";
        QTest::newRow("not an object") << R"("harm.stonewalling")" << false << 0.0 << ParticipantPair {} << "";
    }

    void progressionLabelItems()
    {
        QFETCH(QString, item);
        QFETCH(bool, kept);
        QFETCH(double, count);
        QFETCH(ParticipantPair, share);
        QFETCH(QString, display);
        const TaxonomyModel model = fromProgression(
            QStringLiteral(R"({"x": ["a"], "series": {}, "labels": [%1, {"label": "emotion.joy"}]})").arg(item));
        QCOMPARE(model.labels.size(), size_t(kept ? 2 : 1));
        if (!kept)
            return;
        // Labels keep their input order, so the item under test is the first.
        const TaxonomyLabel& label = model.labels.front();
        QCOMPARE(label.count, count);
        QCOMPARE(label.participantShare, share);
        QCOMPARE(label.displayLabel, display);
        // Without support the base of 0.45 remains, and 0.55 stands in for the absent analyzer
        // figure, giving 0.2475. This holds for the text support row too, since confidence follows
        // the total and not the per-person figures.
        if (count == 0)
            QVERIFY(near(label.confidence, 0.45 * 0.55));
    }

    // Data counts as sampled unless a mode says otherwise, and a set flag outweighs the mode. Flag
    // and mode may each stand in the progression or in the entry around it.
    void progressionSampling_data()
    {
        QTest::addColumn<QString>("progressionExtra");
        QTest::addColumn<QString>("entryExtra");
        QTest::addColumn<bool>("sampled");
        // Modes are compared without regard to case.
        QTest::newRow("full fidelity, flag false") << R"("downsampled": false, "sampling_mode": "FULL_FIDELITY")"
                                                   << "" << false;
        QTest::newRow("flag 1") << R"("downsampled": 1, "sampling_mode": "unsampled")"
                                << "" << true;
        // Silence is read as sampled, so a report is not presented as complete without saying so.
        QTest::newRow("no mode anywhere") << ""
                                          << "" << true;
        QTest::newRow("mode from the entry") << ""
                                             << R"("samplingMode": "none")" << false;
        // The flag in the entry wins although the progression's own mode is one that means
        // unsampled.
        QTest::newRow("entry flag") << R"("samplingMode": "none")"
                                    << R"("downsampled": true)" << true;
        // The flag must be a boolean or a number; the text "true" is ignored, and the mode
        // decides.
        QTest::newRow("text flag does not count") << R"("downsampled": "true", "sampling_mode": "unsampled")"
                                                  << "" << false;
        QTest::newRow("null mode passes to the second spelling")
            << R"("sampling_mode": null, "samplingMode": "none_full_fidelity_aggregation")"
            << "" << false;
        QTest::newRow("other mode") << R"("sampling_mode": "stratified")"
                                    << "" << true;
    }

    void progressionSampling()
    {
        QFETCH(QString, progressionExtra);
        QFETCH(QString, entryExtra);
        QFETCH(bool, sampled);
        // The closing brace is left off so that more members can be appended; it is added in the
        // call to fromProgression below.
        QString progression = QStringLiteral(R"({"x": ["a"], "series": {}, "labels": [{"label": "emotion.joy"}])");
        if (!progressionExtra.isEmpty())
            progression += QStringLiteral(", ") + progressionExtra;
        const TaxonomyModel model = fromProgression(progression + u'}', entryExtra);
        QCOMPARE(model.provenance.sampled, sampled);
        // The note is present just when the data is sampled, so a full-fidelity progression
        // carries none.
        QCOMPARE(model.provenance.samplingNote.has_value(), sampled);
        if (sampled)
            QCOMPARE(*model.provenance.samplingNote,
                QStringLiteral("Counts are aggregated from a sampled subset of the thread."));
    }

    // A stated number of counted messages comes first, and the sum over the windows is the
    // substitute.
    void progressionMessageCounts()
    {
        const TaxonomyModel summed = fromProgression(
            R"({"x": ["a", "b", "c"], "window_message_counts": [10, null, 5], "series": {}, "labels": [{"label": "emotion.joy"}]})",
            R"("analyzedMessages": "120")");
        // The null window is skipped: 10 + 5 = 15. The analyzed number is a separate figure, read
        // from the entry, and does not replace this sum.
        QVERIFY(near(summed.provenance.countedMessageCount, 15.0));
        QVERIFY(near(summed.provenance.analyzedMessageCount, 120.0));
        const TaxonomyModel stated = fromProgression(
            R"({"x": ["a"], "window_message_counts": [10], "series": {}, "labels": [{"label": "emotion.joy"}]})",
            R"("counted_messages": 80)");
        // The stated 80 is taken over the window sum of 10.
        QVERIFY(near(stated.provenance.countedMessageCount, 80.0));
        const TaxonomyModel none
            = fromProgression(R"({"x": ["a"], "series": {}, "labels": [{"label": "emotion.joy"}]})");
        // With no count anywhere the figure is absent, which keeps "unknown" apart from a true
        // zero.
        QVERIFY(!none.provenance.countedMessageCount);
    }

    // Labels outside the vocabulary are dropped. None is left here, so the model is not usable,
    // yet the window that was read stays in it.
    void progressionOfUnknownLabelsIsNotUsable()
    {
        const TaxonomyModel model
            = fromProgression(R"({"x": ["a"], "series": {}, "labels": [{"label": "harm.unknown"}]})");
        QVERIFY(!model.usable);
        QCOMPARE(model.windows.count(), 1);
    }

    // Every bucket keeps its slot, even one that holds nothing readable, so positions match across
    // all lists. "sent" goes to you and "received" to the partner.
    void timelineWindows()
    {
        const TaxonomyModel model = fromEntry(R"("timeline": [
                {"start_ts_ms": 1709596800000, "message_count": 12, "participant_message_count": {"sent": 5, "received": "7"}},
                {"start_ts_ms": "1709683200000", "messageCount": 3},
                {},
                {"start_ts_ms": null, "startTsMs": 1709596800000},
                {"start_ts_ms": "n/a", "startTsMs": 1709596800000},
                {"start_ts_ms": 0},
                "not a bucket"],
            "top_labels": [{"label": "repair.accept", "count": 40}])");
        // Names are the start dates in UTC, or the position counted from one when no usable start
        // is given. In the fourth bucket null passes to the second spelling, while "n/a" in the
        // fifth is present but unreadable and ends the search. Two windows may share a date.
        QCOMPARE(model.windows.labels,
            QStringList({ "2024-03-05", "2024-03-06", "window_3", "2024-03-05", "window_5", "window_6", "window_7" }));
        // A start of 0 is kept as a timestamp, although the sixth window is named by its position
        // and not by a date.
        QVERIFY(near(
            model.windows.timestamps, S { 1709596800000.0, 1709683200000.0, none, 1709596800000.0, none, 0.0, none }));
        QVERIFY(near(model.windows.messageCounts, S { 12.0, 3.0, none, none, none, none, none }));
        QVERIFY(near(model.windows.senderCounts.you, S { 5.0, none, none, none, none, none, none }));
        QVERIFY(near(model.windows.senderCounts.partner, S { 7.0, none, none, none, none, none, none }));
        // Just the first two buckets state a count: 12 + 3.
        QVERIFY(near(model.provenance.countedMessageCount, 15.0));
        QVERIFY(model.provenance.scale == TaxonomyProvenance::Scale::familyMeanScore);

        // No per-window figures anywhere, for labels or families.
        const TaxonomyFamilyModel& family = model.families.front();
        // The series are filled with absent slots to the length of the seven windows instead of
        // being left empty, so code that walks the windows can index them.
        QVERIFY(near(family.rateSeries, sparse(7)));
        QCOMPARE(family.trajectory, Trajectory::empty());
        QCOMPARE(family.participantShare, ParticipantPair::empty());
        QVERIFY(near(only(model).rateSeries, sparse(7)));
        QVERIFY(near(only(model).participantCounts.partner, sparse(7)));
    }

    // The rows run with a "medium" analyzer confidence, worth 0.62. An item's own score takes its
    // place when given, and an item needs a count of some kind or a score to be kept.
    void timelineTopLabels_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<bool>("kept");
        QTest::addColumn<double>("count");
        QTest::addColumn<double>("confidence");
        // The score alone keeps the item. Its count is 0, so the confidence is 0.45 * 0.9 = 0.405.
        QTest::newRow("score only") << R"({"label": "repair.accept", "score": 0.9})" << true << 0.0 << 0.405;
        QTest::newRow("count with analyzer") << R"({"label": "repair.accept", "count": 40})" << true << 40.0 << 0.62;
        QTest::newRow("neither") << R"({"label": "repair.accept"})" << false << 0.0 << 0.0;
        // A count that is present but unreadable becomes 0 and the support of 9 is not consulted:
        // 0.45 * 0.5 = 0.225.
        QTest::newRow("unreadable count stops the search")
            << R"({"label": "repair.accept", "count": "many", "support": 9, "score": 0.5})" << true << 0.0 << 0.225;
        // Null counts as absent, so support is used: 20 of 40 gives 0.45 + 0.275 = 0.725 before
        // the analyzer's factor.
        QTest::newRow("null count passes to support")
            << R"({"label": "repair.accept", "count": null, "support": 20})" << true << 20.0 << 0.725 * 0.62;
        // 8 of 40 gives 0.45 + 0.55 * 0.2 = 0.56. The score of 2 is cut to 1 and not read as two
        // percent.
        QTest::newRow("messages") << R"({"label": "repair.accept", "messages": "8", "score": 2})" << true << 8.0
                                  << 0.56;
        QTest::newRow("unknown label") << R"({"label": "repair.unknown", "count": 3})" << false << 0.0 << 0.0;
    }

    void timelineTopLabels()
    {
        QFETCH(QString, item);
        QFETCH(bool, kept);
        QFETCH(double, count);
        QFETCH(double, confidence);
        const TaxonomyModel model = fromEntry(
            QStringLiteral(R"("confidence": {"label": "medium"}, "timeline": [{}], "top_labels": [%1])").arg(item));
        QCOMPARE(model.labels.size(), size_t(kept ? 1 : 0));
        QCOMPARE(model.usable, kept);
        if (!kept)
            return;
        QCOMPARE(only(model).count, count);
        QVERIFY2(near(only(model).confidence, confidence), qPrintable(QString::number(only(model).confidence)));
        QCOMPARE(only(model).displayLabel, QStringLiteral("Accept"));
        // Top labels carry no split between the two people, so the pair stays absent instead of
        // showing zeros.
        QCOMPARE(only(model).countByParticipant, ParticipantPair::empty());
    }

    // The flag and mode rules match those for progressions, but here an unsampled timeline has a
    // note as well, since trend lines per label are missing either way.
    void timelineSampling_data()
    {
        QTest::addColumn<QString>("extra");
        QTest::addColumn<bool>("sampled");
        QTest::addColumn<QString>("note");
        const QString sampledNote
            = QStringLiteral("This historical timeline was sampled; family-level trends are shown.");
        const QString noTrends = QStringLiteral(
            "Per-label trend lines are not stored on this report; family-level trends are shown instead.");
        // A timeline that says nothing about sampling is treated as sampled.
        QTest::newRow("nothing said") << "" << true << sampledNote;
        // The extra members start with their own comma, because the template adds none after the
        // top labels.
        QTest::newRow("unsampled") << R"(, "sampling_mode": "unsampled")" << false << noTrends;
        QTest::newRow("flag wins over mode")
            << R"(, "downsampled": 1, "samplingMode": "full_fidelity")" << true << sampledNote;
        QTest::newRow("other mode") << R"(, "sampling_mode": "sampled")" << true << sampledNote;
    }

    void timelineSampling()
    {
        QFETCH(QString, extra);
        QFETCH(bool, sampled);
        QFETCH(QString, note);
        const TaxonomyModel model = fromEntry(
            QStringLiteral(R"("timeline": [{}], "top_labels": [{"label": "repair.accept", "count": 1}]%1)").arg(extra));
        QCOMPARE(model.provenance.sampled, sampled);
        QCOMPARE(model.provenance.samplingNote, std::optional<QString>(note));
        QVERIFY(model.provenance.source == TaxonomyProvenance::Source::familyTimeline);
    }
};

QV_TEST_CLASS(TaxonomySourcesTest)
#include "TaxonomySourcesTest.moc"
