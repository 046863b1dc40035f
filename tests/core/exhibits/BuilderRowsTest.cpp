/*
 * Feeds a Builder small hand-made taxonomies and asymmetry findings, then checks which
 * you-versus-partner rows come back, with what rates and wording. The helpers at the top make the
 * input; most scene tests start from the same four asymmetry findings, so the row ids "b" and "c"
 * in an expectation mean that the builder fell back to full-history findings instead of using
 * windowed counts. Functions ending in _data supply table rows, and Qt Test runs the function of
 * the matching name once for each of them.
 */
#include "FindingFixtures.h"
#include "TestRegistry.h"

#include "core/exhibits/Builder.h"

#include <QTest>

using namespace qv;
using namespace qv::test;

namespace {

// A label seen `you` and `partner` times in each window.
TaxonomyLabel counted(const QString& id, const S& you, const S& partner)
{
    // The series takes its length from `you`, so passing a shorter list also makes the label
    // shorter than the taxonomy's windows.
    TaxonomyLabel l = label(id, S(you.size(), 0.1));
    l.participantCounts = {you, partner};
    return l;
}

FindingCandidate asymmetryFinding(const QString& id, Opt you, Opt partner, FindingSource source)
{
    // The id doubles as the metric key, which keeps a finding recognisable by one letter in the
    // expected rows.
    FindingCandidate c = candidate(id, FindingFamily::asymmetry, id);
    c.participants = ParticipantPair {you, partner};
    c.source = source;
    return c;
}

// The four findings are chosen so that the fallback has one right answer. "a" has no partner value
// and drops out, "b" and "c" fill the two places, and "d" is left over although its gap of 6 is
// the widest. List order therefore decides, not gap size, and reordering these entries changes the
// expectations of most tests below.
Builder withAsymmetries(TaxonomyModel taxonomy)
{
    Builder builder;
    builder.taxonomy = std::move(taxonomy);
    builder.selection.byFamily[FindingFamily::asymmetry] = {
        asymmetryFinding("a", 1, std::nullopt, FindingSource::deterministic),
        asymmetryFinding("b", 3, 1, FindingSource::taxonomy), asymmetryFinding("c", 2, 5, FindingSource::deterministic),
        asymmetryFinding("d", 7, 1, FindingSource::deterministic)};
    return builder;
}

QStringList ids(const std::vector<ExhibitComparison>& rows)
{
    QStringList result;
    for (const ExhibitComparison& row : rows)
        result << row.id;
    return result;
}

} // namespace

// The you-versus-partner rows under each exhibit.
class BuilderRowsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The rate pools the windows: detections are summed and divided by summed messages, so the
    // plain row gives (1 + 3) / (10 + 10) = 0.2. A window with no messages is left out together
    // with its detections, which gives 3 / 10 rather than 8 / 10 in the second row. A single
    // impossible or missing window voids the whole rate, even where the totals look reasonable, as
    // with 4 detections in 12 messages.
    void windowRate_data()
    {
        QTest::addColumn<SparseSeries>("sent");
        QTest::addColumn<SparseSeries>("detected");
        QTest::addColumn<Opt>("rate");
        QTest::newRow("plain") << S {10, 10} << S {1, 3} << Opt(0.2);
        QTest::newRow("silent window skipped") << S {0, 10} << S {5, 3} << Opt(0.3);
        QTest::newRow("silent throughout") << S {0, 0} << S {0, 0} << Opt();
        QTest::newRow("more detections than messages") << S {10, 2} << S {1, 3} << Opt();
        QTest::newRow("sender count missing") << S {10, none} << S {1, 1} << Opt();
        QTest::newRow("negative detections") << S {10, 10} << S {1, -1} << Opt();
        QTest::newRow("label series too short") << S {10, 10} << S {1} << Opt();
    }

    void windowRate()
    {
        QFETCH(SparseSeries, sent);
        QFETCH(SparseSeries, detected);
        QFETCH(Opt, rate);
        TaxonomyWindows windows = dailyWindows(2);
        // Just your message counts are replaced, because the call below asks for your side by
        // passing true; the partner's counts keep the fixture's values.
        windows.senderCounts.you = sent;
        Builder builder;
        builder.taxonomy = taxonomy(windows, {counted("act.apologize", detected, S {0, 0})});
        const auto result = builder.windowRate(builder.taxonomy.labels.front(), {0, 1}, true);
        // Presence is compared first. A mismatch ends the test here, so the dereference of `rate`
        // below cannot hit an empty optional.
        QCOMPARE(result.has_value(), rate.has_value());
        if (result)
            QVERIFY(near(result->value, *rate));
    }

    void strongestRowsPickTheWidestGaps()
    {
        // Gaps of 0.3, 0.1, 0.3 and 0.2 between you and your partner.
        Builder builder;
        builder.taxonomy = taxonomy(dailyWindows(1),
            {counted("harm.criticism", S {4}, S {1}), counted("act.accuse", S {2}, S {1}),
                counted("harm.contempt", S {1}, S {4}), counted("act.withdraw_silence", S {3}, S {1})});
        // Gaps are compared by size without sign, so contempt, where the partner leads, ties with
        // criticism at 0.3. The tie keeps taxonomy order, and withdrawal at 0.2 misses the cut of
        // two rows. Each row id is the label id followed by the key passed in, here "x".
        const auto rows = builder.strongestRows(
            {TaxonomyFamily::escalationConflict, TaxonomyFamily::withdrawalAvoidance}, {0}, "x", "scope");
        QCOMPARE(ids(rows), (QStringList {"harm.criticism:x", "harm.contempt:x"}));
        QCOMPARE(rows[0].label, QStringLiteral("Criticism · scope"));
        // The 10 is the fixture's message count per sender in a window, so this row's rates are 4
        // / 10 and 1 / 10.
        QCOMPARE(rows[0].note,
            std::optional(QStringLiteral("Detected in 4 of 10 of your messages; 1 of 10 of their messages.")));
        QVERIFY(rows[0].unit == SignalUnit::rate);
    }

    void fullHistoryAsymmetrySkipsOneSidedFindings()
    {
        // An empty taxonomy is enough here, since these rows are read from the findings alone. The
        // note follows each finding's source: "b" is a taxonomy finding and "c" a deterministic
        // one.
        const auto rows = withAsymmetries(TaxonomyModel::empty()).fullHistoryAsymmetry();
        QCOMPARE(ids(rows), (QStringList {"b", "c"}));
        QCOMPARE(rows[0].note, std::optional(QStringLiteral("Classifier detections across the full history.")));
        QCOMPARE(rows[1].note, std::optional(QStringLiteral("Measured values across the full history.")));
    }

    void scenesWithoutWindowedRows()
    {
        // Asymmetry findings are present on purpose. The four scenes in the loop must stay empty
        // even though fallback rows could be made, while the fingerprint scene does show them.
        const Builder builder = withAsymmetries(TaxonomyModel::empty());
        for (const ExhibitSceneID id : {ExhibitSceneID::conversationGenome, ExhibitSceneID::reciprocity,
                 ExhibitSceneID::whatWorked, ExhibitSceneID::theVitrel})
            QVERIFY(builder.comparisons(id, std::nullopt).empty());
        QCOMPARE(ids(builder.comparisons(ExhibitSceneID::signalFingerprint, std::nullopt)), (QStringList {"b", "c"}));
    }

    void scoreScaleFallsBackToFullHistory()
    {
        // The counts would give usable rates, but a family mean score is not a count of messages,
        // so no windowed rate may be built from it. The conflict engine is the telling case: it
        // needs no visual, and the next test shows it producing a windowed row from similar counts
        // on the default scale.
        const Builder builder = withAsymmetries(taxonomy(dailyWindows(2),
            {counted("harm.criticism", S {4, 4}, S {1, 1})}, TaxonomyProvenance::Scale::familyMeanScore));
        for (const ExhibitSceneID id : {ExhibitSceneID::theTurn, ExhibitSceneID::theLoop,
                 ExhibitSceneID::relationshipPhases, ExhibitSceneID::conflictEngine})
            QCOMPARE(ids(builder.comparisons(id, std::nullopt)), (QStringList {"b", "c"}));
    }

    void conflictRowsOverTheWholeHistory()
    {
        const Builder builder
            = withAsymmetries(taxonomy(dailyWindows(2), {counted("harm.criticism", S {4, 2}, S {1, 1})}));
        const auto rows = builder.comparisons(ExhibitSceneID::conflictEngine, std::nullopt);
        QCOMPARE(ids(rows), QStringList {"harm.criticism:conflict"});
        QCOMPARE(rows[0].label, QStringLiteral("Criticism · across the full history"));
        // Both windows are pooled: (4 + 2) / (10 + 10) = 0.3.
        QVERIFY(near(rows[0].left, 0.3));
    }

    // A window runs from its own stamp up to the next one. With stamps 50 and 120, the first
    // window reaches into the episode at 100 and counts, although it starts earlier. A window at
    // 250 starts after the episode ended. The last window has no following stamp to close it, so
    // one at 50 is not stretched forward to reach the episode. When no window matches, the
    // fallback rows appear.
    void loopRowsCoverEpisodeWindows_data()
    {
        QTest::addColumn<SparseSeries>("stamps");
        QTest::addColumn<QStringList>("rows");
        // One episode from 100 to 200 against the first window (or, for the last, the last window).
        QTest::newRow("window at 150") << S {150, 300, 400} << QStringList {"harm.criticism:episodes"};
        QTest::newRow("window at 50, next at 120") << S {50, 120, 400} << QStringList {"harm.criticism:episodes"};
        QTest::newRow("window at 250") << S {250, 300, 400} << QStringList {"b", "c"};
        QTest::newRow("last window at 50") << S {10, 20, 50} << QStringList {"b", "c"};
    }

    void loopRowsCoverEpisodeWindows()
    {
        QFETCH(SparseSeries, stamps);
        QFETCH(QStringList, rows);
        // Three windows match the three stamps in each data row and the three counts in the label;
        // these lengths have to change together.
        TaxonomyWindows windows = dailyWindows(3);
        windows.timestamps = stamps;
        Builder builder = withAsymmetries(taxonomy(windows, {counted("harm.criticism", S {4, 4, 4}, S {1, 1, 1})}));
        LoopVisual loop;
        LoopVisual::Episode episode;
        episode.id = QStringLiteral("e1");
        episode.startTsMs = 100;
        episode.endTsMs = 200;
        loop.episodes = {episode};
        QCOMPARE(ids(builder.comparisons(ExhibitSceneID::theLoop, ExhibitVisual(loop))), rows);
    }

    void phaseRowsCoverTheFirstPhase()
    {
        // Later windows hold values that would show up at once if the range were too wide. Windows
        // 0 and 1, both ends included, give 6 / 20 = 0.3 for you and 2 / 20 = 0.1 for the partner;
        // over all four windows the partner would reach 20 / 40 = 0.5.
        Builder builder
            = withAsymmetries(taxonomy(dailyWindows(4), {counted("emotion.joy", S {4, 2, 0, 0}, S {1, 1, 9, 9})}));
        PhaseVisual map;
        RelationshipPhase first;
        first.startIndex = 0;
        first.endIndex = 1;
        first.startLabel = "2024-01-01";
        first.endLabel = "2024-01-02";
        map.phases = {first};
        const auto rows = builder.comparisons(ExhibitSceneID::relationshipPhases, ExhibitVisual(map));
        QCOMPARE(ids(rows), QStringList {"emotion.joy:origin"});
        // The dates are the phase's own start and end labels, reformatted for reading.
        QCOMPARE(rows[0].label, QStringLiteral("Joy · Jan 1, 2024 to Jan 2, 2024"));
        QVERIFY(near(rows[0].left, 0.3));
        QVERIFY(near(rows[0].right, 0.1));
        // Without a phase visual the full-history rows stand in.
        QCOMPARE(ids(builder.comparisons(ExhibitSceneID::relationshipPhases, std::nullopt)), (QStringList {"b", "c"}));
    }

    // A split at 2 puts windows 0 and 1 before the turn and windows 2 and 3 after it. A split at 0
    // leaves nothing before, and a shift without a label key names no label to count, so both use
    // the fallback rows. In the last row the partner has 20 detections in 10 messages, which voids
    // each rate; the split and label were still found, so the result is empty and the fallback
    // does not step in.
    void turnRows_data()
    {
        QTest::addColumn<int>("split");
        QTest::addColumn<bool>("labelKey");
        QTest::addColumn<SparseSeries>("partner");
        QTest::addColumn<QStringList>("rows");
        const S seen {1, 1, 2, 2};
        QTest::newRow("before and after")
            << 2 << true << seen << QStringList {"act.apologize:before", "act.apologize:after"};
        QTest::newRow("split at 0") << 0 << true << seen << QStringList {"b", "c"};
        QTest::newRow("no label key") << 2 << false << seen << QStringList {"b", "c"};
        QTest::newRow("no rates at all") << 2 << true << S {20, 20, 20, 20} << QStringList {};
    }

    void turnRows()
    {
        QFETCH(int, split);
        QFETCH(bool, labelKey);
        QFETCH(SparseSeries, partner);
        QFETCH(QStringList, rows);
        Builder builder
            = withAsymmetries(taxonomy(dailyWindows(4), {counted("act.apologize", S {1, 1, 5, 5}, partner)}));
        // The label name is also part of the metric key here, yet the "no label key" case expects
        // the fallback, so the builder must not derive the label from that key.
        FindingCandidate shift
            = candidate("shift:taxonomy:act.apologize", FindingFamily::shift, "taxonomy:act.apologize");
        if (labelKey)
            shift.labelKey = QStringLiteral("act.apologize");
        builder.selection.byFamily[FindingFamily::shift] = {shift};
        TurnVisual turn;
        turn.splitIndex = split;
        const auto made = builder.comparisons(ExhibitSceneID::theTurn, ExhibitVisual(turn));
        QCOMPARE(ids(made), rows);
        // The fallback also returns two rows, so the size alone does not tell the cases apart; the
        // id suffix does.
        if (rows.size() == 2 && rows[0].endsWith(u":before")) {
            QCOMPARE(made[0].label, QStringLiteral("Apologize · before Jan 3, 2024"));
            QCOMPARE(made[1].label, QStringLiteral("Apologize · from Jan 3, 2024"));
            // Your counts after the split are 5 and 5, giving 10 / 20 = 0.5. The date in both
            // labels is that of window 2, the first one after the split.
            QVERIFY(near(made[1].left, 0.5));
        }
    }
};

// A Q_OBJECT class declared in a .cpp file needs its moc output included after the declaration,
// which is what the include below does; without it the class's meta-object is undefined at link
// time.
QV_TEST_CLASS(BuilderRowsTest)
#include "BuilderRowsTest.moc"
