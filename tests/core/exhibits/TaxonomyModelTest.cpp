/*
 * Checks how labels are gathered into families, and how a label's confidence and readable name are
 * worked out. The family tests build labels and windows by hand with the two helpers, hand them to
 * TaxonomyReading::finalize and read families, indexes and the usable flag off the returned model,
 * so no JSON takes part. Confidence and names are tested by direct calls from tables. The family
 * tests lean on the vocabulary: the full id decides the family, so ids with different prefixes can
 * land in one family.
 */
#include "SeriesFixtures.h"
#include "TestRegistry.h"

#include "core/exhibits/TaxonomyModel.h"
#include "core/exhibits/TaxonomyReading.h"

#include <QTest>

using namespace qv;
using namespace qv::test;

namespace {

// Builds a label with just the figures a family test needs. The id must be in the vocabulary, as
// the family is looked up there; the assertion catches a mistyped id in debug builds. The same
// rates go to the label as a whole and to both participants, so a test can expect the same family
// series for each of them.
TaxonomyLabel label(const QString& id, double count, ParticipantPair perPerson = {}, S rates = {})
{
    const auto family = TaxonomyVocabulary::familyByLabel().constFind(id);
    Q_ASSERT(family != TaxonomyVocabulary::familyByLabel().cend());
    return { .id = id,
        .displayLabel = TaxonomyModel::humanize(id),
        .family = family.value(),
        .count = count,
        .countByParticipant = perPerson,
        .rateSeries = rates,
        .countSeries = {},
        .participantRates = { rates, rates },
        .participantCounts = {},
        .participantShare = {},
        .trajectory = {},
        .presentWindows = 0,
        .windowCoverage = 0,
        .evidenceRefs = {},
        .confidence = 0 };
}

// Builds n windows named w1 to wn whose figures are all absent. Each list still gets n slots, so
// the per-window series keep the same length as the labels.
TaxonomyWindows windows(int n)
{
    TaxonomyWindows result;
    for (int i = 0; i < n; ++i)
        result.labels << QStringLiteral("w%1").arg(i + 1);
    result.timestamps = sparse(n);
    result.messageCounts = sparse(n);
    result.senderCounts = { sparse(n), sparse(n) };
    return result;
}

} // namespace

class TaxonomyModelTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each window averages just the labels that have a finite rate there. Window 1 gives (0.2 +
    // 0.4) / 2 = 0.3, window 2 has no rate and stays absent, and window 3 skips the NaN and gives
    // 1.0.
    void familyRateIsTheMeanOfPresentLabelRates()
    {
        const TaxonomyModel model = TaxonomyReading::finalize(windows(3),
            { label("harm.stonewalling", 1, {}, { 0.2, none, none }),
                label("repair.ignore", 1, {}, { none, none, 1.0 }),
                label("act.withdraw_silence", 1, {}, { 0.4, none, kNaN }) },
            {});
        QCOMPARE(model.families.size(), size_t(1));
        const TaxonomyFamilyModel& family = model.families.front();
        QVERIFY(family.id == TaxonomyFamily::withdrawalAvoidance);
        QVERIFY2(near(family.rateSeries, S { 0.3, none, 1.0 }), qPrintable(describe(family.rateSeries)));
        QVERIFY(near(family.participantRates.you, S { 0.3, none, 1.0 }));
        QCOMPARE(family.count, 3.0);
        // This is the number of labels the vocabulary holds for the family, not the three found
        // here.
        QCOMPARE(family.vocabularySize, 6);
        QCOMPARE(family.label(), QStringLiteral("Withdrawal & avoidance"));
        // Of three windows the first is the early half and the other two the late half: 1.0 - 0.3
        // = 0.7.
        QVERIFY(near(family.trajectory.delta, Opt(0.7)));
    }

    // Counts are added per person over the family's labels and then divided by their joint total.
    // A label without figures adds nothing.
    void familyShare_data()
    {
        QTest::addColumn<ParticipantPair>("first");
        QTest::addColumn<ParticipantPair>("second");
        QTest::addColumn<ParticipantPair>("share");
        QTest::newRow("one label without figures")
            << ParticipantPair { 3.0, 1.0 } << ParticipantPair {} << ParticipantPair { 0.75, 0.25 };
        // Once the family has a total, a person without figures gets a share of 0 and is not left
        // absent: the partner's 2 + 2 is the whole of 4.
        QTest::newRow("partner only") << ParticipantPair { none, 2.0 } << ParticipantPair { none, 2.0 }
                                      << ParticipantPair { 0.0, 1.0 };
        QTest::newRow("all absent") << ParticipantPair {} << ParticipantPair {} << ParticipantPair {};
        // A total of zero leaves nothing to divide by, so both shares are absent.
        QTest::newRow("all zero") << ParticipantPair { 0.0, 0.0 } << ParticipantPair { 0.0, none }
                                  << ParticipantPair {};
    }

    void familyShare()
    {
        QFETCH(ParticipantPair, first);
        QFETCH(ParticipantPair, second);
        QFETCH(ParticipantPair, share);
        const TaxonomyModel model = TaxonomyReading::finalize(
            windows(1), { label("emotion.joy", 1, first), label("emotion.relief", 1, second) }, {});
        QCOMPARE(model.families.front().participantShare, share);
    }

    void familiesSortLabelsAndKeepDeclarationOrder()
    {
        // Ties with repair.accept on a count of 2. Its own display name makes the order of the two
        // visible below.
        TaxonomyLabel secondTwo = label("act.apologize", 2);
        secondTwo.displayLabel = QStringLiteral("second");
        const TaxonomyModel model = TaxonomyReading::finalize(windows(2),
            { label("harm.darvo", 1), label("repair.accept", 2), label("repair.apology_full", 5), secondTwo,
                label("emotion.joy", 1), label("harm.darvo", 4) },
            {});
        // Declaration order, not input order; only families with labels.
        QCOMPARE(model.families.size(), size_t(3));
        // The input starts with a harm.darvo label, so following the input would have put
        // escalationConflict first.
        QVERIFY(model.families[0].id == TaxonomyFamily::positiveBonding);
        QVERIFY(model.families[1].id == TaxonomyFamily::repairReconciliation);
        QVERIFY(model.families[2].id == TaxonomyFamily::escalationConflict);
        QStringList order;
        for (const TaxonomyLabel& one : model.families[1].labels)
            order << one.displayLabel;
        // Labels run from the highest count down, and the tie at 2 keeps input order.
        QCOMPARE(order, QStringList({ "Apology Full", "Accept", "second" }));
        QVERIFY(!model.familiesById.contains(TaxonomyFamily::riskSafety));
        // The family adds up its three labels: 2 + 5 + 2 = 9.
        QCOMPARE(model.familiesById.constFind(TaxonomyFamily::repairReconciliation)->count, 9.0);

        // Repeated ids stay in the list and both count; the index holds the later one.
        QCOMPARE(model.labels.size(), size_t(6));
        // Both harm.darvo labels count towards the family, 1 + 4 = 5, while the index by id below
        // holds just the 4 of the later one.
        QCOMPARE(model.familiesById.constFind(TaxonomyFamily::escalationConflict)->count, 5.0);
        QCOMPARE(model.labelsById.constFind(QStringLiteral("harm.darvo"))->count, 4.0);
        QVERIFY(model.usable);
    }

    void usableNeedsLabelsAndWindows()
    {
        // Either half missing is enough to make the model unusable: here a label without windows,
        // next windows without labels.
        QVERIFY(!TaxonomyReading::finalize(windows(0), { label("emotion.joy", 1) }, {}).usable);
        QVERIFY(!TaxonomyReading::finalize(windows(3), {}, {}).usable);
        const TaxonomyModel empty = TaxonomyModel::empty();
        QVERIFY(!empty.usable);
        QCOMPARE(empty.provenance.vocabularySize, 142);
        QVERIFY(empty.provenance.source == TaxonomyProvenance::Source::none);
        QVERIFY(empty.provenance.scale == TaxonomyProvenance::Scale::unknown);
    }

    // The expected values follow (0.45 + 0.55 * s) * a, times 0.7 when degraded, where s is
    // support / 40 held within 0 to 1 and a is the analyzer's figure held within 0 to 1, or 0.55
    // when absent. Support 10 with analyzer 0.8 gives (0.45 + 0.1375) * 0.8 = 0.47.
    void labelConfidence_data()
    {
        QTest::addColumn<double>("support");
        QTest::addColumn<Opt>("analyzer");
        QTest::addColumn<bool>("degraded");
        QTest::addColumn<double>("expected");
        QTest::newRow("support 10, analyzer 0.8") << 10.0 << Opt(0.8) << false << 0.47;
        // The lowest case without an analyzer figure: 0.45 * 0.55 * 0.7 = 0.17325.
        QTest::newRow("no support, no analyzer, degraded") << 0.0 << Opt() << true << 0.17325;
        QTest::newRow("analyzer above one") << 40.0 << Opt(1.7) << false << 1.0;
        // A NaN is present, so it does not get the 0.55 used for an absent figure; it ends at the
        // upper bound instead.
        QTest::newRow("analyzer NaN counts as one") << 40.0 << Opt(kNaN) << false << 1.0;
        QTest::newRow("negative analyzer") << 40.0 << Opt(-0.2) << false << 0.0;
        QTest::newRow("support 20") << 20.0 << Opt(1.0) << false << 0.725;
        QTest::newRow("support beyond 40") << 400.0 << Opt() << false << 0.55;
        QTest::newRow("negative support") << -5.0 << Opt(1.0) << false << 0.45;
        // NaN support also ends at the upper bound, whereas the negative support above is raised
        // to 0 and leaves the base of 0.45.
        QTest::newRow("NaN support counts as full") << kNaN << Opt(1.0) << false << 1.0;
    }

    void labelConfidence()
    {
        QFETCH(double, support);
        QFETCH(Opt, analyzer);
        QFETCH(bool, degraded);
        QFETCH(double, expected);
        QVERIFY(near(TaxonomyModel::labelConfidence(support, analyzer, degraded), expected));
    }

    // The name comes from the last non-empty part between dots. Underscores, hyphens and runs of
    // blanks separate words, and each word gets a capital.
    void humanize_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("expected");
        QTest::newRow("blame shift") << "harm.blame_shift"
                                     << "Blame Shift";
        QTest::newRow("long topic") << "topic.sex_performance_body_image"
                                    << "Sex Performance Body Image";
        QTest::newRow("apology") << "repair.apology_full"
                                 << "Apology Full";
        QTest::newRow("one word") << "harm.darvo"
                                  << "Darvo";
        QTest::newRow("three parts") << "sex.heal.check_in"
                                     << "Check In";
        QTest::newRow("joke") << "act.joke_sarcasm"
                              << "Joke Sarcasm";
        QTest::newRow("mindreading") << "cog.mindreading"
                                     << "Mindreading";
        QTest::newRow("empty") << ""
                               << "";
        // The parts on both sides of the dot are blank, so no name is left.
        QTest::newRow("a dot between spaces") << " . "
                                              << "";
        QTest::newRow("hyphens and blanks") << "  follow-up  note "
                                            << "Follow Up Note";
        // The empty part after the last dot is passed over in favour of the one before it.
        QTest::newRow("trailing dot") << "harm.stonewalling."
                                      << "Stonewalling";
    }

    void humanize()
    {
        QFETCH(QString, id);
        QFETCH(QString, expected);
        QCOMPARE(TaxonomyModel::humanize(id), expected);
    }
};

QV_TEST_CLASS(TaxonomyModelTest)
#include "TaxonomyModelTest.moc"
