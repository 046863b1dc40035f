/*
 * Checks the search, ranking and selection helpers of SignalLabSearch against a small lab whose
 * totals are known in advance. finderLab() builds that lab afresh in the tests that need data.
 * matches() turns it, a query and a family into a ranked list, and labelsOf() reduces the list to
 * labels so that its order can be compared. The selection tests hand such a list to submit() and
 * addMatches(), or give toggle() and lensSelection() single letters as labels.
 */
#include "LabFixtures.h"
#include "TestRegistry.h"

#include "core/signallab/SignalLabSearch.h"

#include <QTest>

using namespace qv;
using namespace qv::test;

namespace {

// Totals: affection 30, joy 20, reassure 20, apologize 10, repair attempt 5.
SignalLabData finderLab()
{
    // Integer division spreads each total over the days, so a total has to be a multiple of 5 or
    // the remainder is lost: 30 becomes 6 a day and 5 becomes 1, but 7 would also become 1 and add
    // up to 5. The second list stays at zero, so the first alone makes the total.
    const int days = 5;
    auto per = [&](qint64 total) { return LabCounts {repeated(total / days, days), repeated(0, days)}; };
    return labData(consecutiveDays(QDate(2024, 1, 1), days), repeated(10, days), repeated(10, days),
        {{QStringLiteral("emotion.affection"), per(30)}, {QStringLiteral("emotion.joy"), per(20)},
            {QStringLiteral("act.reassure"), per(20)}, {QStringLiteral("act.apologize"), per(10)},
            {QStringLiteral("act.repair_attempt"), per(5)}});
}

QStringList labelsOf(const QList<SignalLabSearch::Match>& matches)
{
    QStringList out;
    for (const auto& match : matches)
        out.append(match.signal.label);
    return out;
}

} // namespace

class SignalLabSearchTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void ranking_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("family");
        QTest::addColumn<QStringList>("expected");
        const QString all = QString::fromUtf16(SignalLabSearch::allFamilies);
        // Joy and reassure both total 20. Sorting by label would put act.reassure first, so this
        // order shows that ties are not settled alphabetically.
        QTest::newRow("no query: by total, library order among equals")
            << QString() << all
            << QStringList {"emotion.affection", "emotion.joy", "act.reassure", "act.apologize", "act.repair_attempt"};
        // Spaces are not text to look for: the result is the full list, not the empty one of the
        // zzz row.
        QTest::newRow("only spaces has no terms")
            << QStringLiteral("   ") << all
            << QStringList {"emotion.affection", "emotion.joy", "act.reassure", "act.apologize", "act.repair_attempt"};
        QTest::newRow("nothing matches") << QStringLiteral("zzz") << all << QStringList {};
    }
    void ranking()
    {
        QFETCH(QString, query);
        QFETCH(QString, family);
        QFETCH(QStringList, expected);
        const SignalLabData data = finderLab();
        // The empty second argument means no sparklines, so the ranking uses the totals of the lab
        // itself.
        const QList<SignalLabSearch::Match> found = SignalLabSearch::matches(data, {}, query, family);
        QCOMPARE(labelsOf(found), expected);
    }

    void queryTerms()
    {
        const SignalLabData data = finderLab();
        const QString all = QString::fromUtf16(SignalLabSearch::allFamilies);
        QCOMPARE(labelsOf(SignalLabSearch::matches(data, {}, QStringLiteral("REPAIR"), all)),
            labelsOf(SignalLabSearch::matches(data, {}, QStringLiteral("repair"), all)));
        // Swapping the terms gives the same list, so the words are not looked up as one phrase.
        QCOMPARE(labelsOf(SignalLabSearch::matches(data, {}, QStringLiteral("attempt repair"), all)).toList(),
            labelsOf(SignalLabSearch::matches(data, {}, QStringLiteral("repair attempt"), all)).toList());
        // Names beginning with the first term come first, then the rest by total.
        const auto found = SignalLabSearch::matches(data, {}, QStringLiteral("re"), all);
        QVERIFY(found.size() >= 2);
        // Once a name that does not lead has come by, the flag stays false and a leading name
        // after it fails. This checks the grouping without fixing which names belong to each
        // group.
        bool leading = true;
        for (const auto& match : found) {
            QCOMPARE(match.nameLeads, match.signal.name.toLower().startsWith(u"re"));
            if (!match.nameLeads)
                leading = false;
            QVERIFY2(leading || !match.nameLeads, "a leading name after a non-leading one");
        }
        // Of the labels with "re" in them, act.reassure totals 20 and act.repair_attempt 5, so
        // reassure heads the list.
        QCOMPARE(found.front().signal.label, QStringLiteral("act.reassure"));
    }

    void familyTabNarrows()
    {
        const SignalLabData data = finderLab();
        for (const SignalLabData::FamilyPresence& family : data.familiesPresent()) {
            // With an empty query the family is the only filter, so the size must equal the count
            // from familiesPresent().
            const auto found = SignalLabSearch::matches(data, {}, {}, family.id);
            QCOMPARE(found.size(), family.count);
            for (const auto& match : found)
                QCOMPARE(match.signal.family, family.id);
        }
    }

    void sparklineTotalsWinOverSources()
    {
        const SignalLabData data = finderLab();
        QHash<QString, SignalLabMath::Sparkline> sparklines;
        // The last field is the total, 99 here against the 5 that the lab's own counts add up to.
        sparklines.insert(QStringLiteral("act.repair_attempt"), {{}, {}, 0, 99});
        QCOMPARE(SignalLabSearch::total(data, sparklines, QStringLiteral("act.repair_attempt")), 99);
        // Joy has no sparkline, so its 20 comes from the lab; a label known to neither gives 0.
        QCOMPARE(SignalLabSearch::total(data, sparklines, QStringLiteral("emotion.joy")), 20);
        QCOMPARE(SignalLabSearch::total(data, sparklines, QStringLiteral("unknown")), 0);
        // The same 99 feeds the ranking and lifts the label from last place past affection's 30.
        QCOMPARE(labelsOf(SignalLabSearch::matches(data, sparklines, {}, QStringLiteral("all"))).front(),
            QStringLiteral("act.repair_attempt"));
    }

    void toggleKeepsTheCapAndNeverDoubles_data()
    {
        QTest::addColumn<QStringList>("selected");
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("add");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("adds at the end") << QStringList {"a"} << "b" << true << QStringList {"a", "b"};
        QTest::newRow("already there") << QStringList {"a", "b"} << "a" << true << QStringList {"a", "b"};
        // A full selection turns the new label away rather than pushing out an old one.
        QTest::newRow("at the cap") << QStringList {"a", "b", "c"} << "d" << true << QStringList {"a", "b", "c"};
        QTest::newRow("removes every occurrence") << QStringList {"a", "b", "a"} << "a" << false << QStringList {"b"};
    }
    void toggleKeepsTheCapAndNeverDoubles()
    {
        QFETCH(QStringList, selected);
        QFETCH(QString, label);
        QFETCH(bool, add);
        QFETCH(QStringList, expected);
        QCOMPARE(SignalLabSearch::toggle(selected, label, add, 3), expected);
    }

    void returnAddsTheFirstMatch()
    {
        const SignalLabData data = finderLab();
        const auto found = SignalLabSearch::matches(data, {}, {}, QStringLiteral("all"));
        QCOMPARE(SignalLabSearch::submit({}, found, 6), QStringList {"emotion.affection"});
        // If the first match is already chosen, the selection comes back as it was; submit() does
        // not go on to joy, the next match.
        QCOMPARE(SignalLabSearch::submit({"emotion.affection"}, found, 6), QStringList {"emotion.affection"});
        QCOMPARE(SignalLabSearch::submit({"x"}, found, 1), QStringList {"x"});
        // No match gives nullopt, which a caller can tell apart from an unchanged selection.
        QCOMPARE(SignalLabSearch::submit({"x"}, {}, 6), std::nullopt);
    }

    void addUpToTheCap()
    {
        const SignalLabData data = finderLab();
        const auto found = SignalLabSearch::matches(data, {}, {}, QStringLiteral("all"));
        // Joy is already chosen, so it is skipped and uses no place: affection and reassure fill
        // places five and six, and apologize is left out.
        const QStringList four {"p", "q", "r", "emotion.joy"};
        QCOMPARE(SignalLabSearch::addMatches(four, found, 6),
            (QStringList {"p", "q", "r", "emotion.joy", "emotion.affection", "act.reassure"}));
    }

    void lensIsCutToTheCap()
    {
        const SignalLabData::Lens lens {QStringLiteral("l"), QStringLiteral("Lens"), {"a", "b", "c", "d"}};
        QCOMPARE(SignalLabSearch::lensSelection(lens, 2), (QStringList {"a", "b"}));
    }

    void compactNumbers_data()
    {
        QTest::addColumn<qint64>("n");
        QTest::addColumn<QString>("expected");
        // The qint64 casts are needed because Qt Test checks each value's type against its column,
        // and a bare literal is an int.
        QTest::newRow("below a thousand") << qint64(950) << QStringLiteral("950");
        QTest::newRow("one fraction digit") << qint64(1234) << QStringLiteral("1.2K");
        QTest::newRow("whole thousands") << qint64(15000) << QStringLiteral("15K");
        // 999.96 thousand rounds to 1000.0 at one digit; a unit picked without regard to rounding
        // would give 1000K.
        QTest::newRow("rounds into the next unit") << qint64(999'960) << QStringLiteral("1M");
        QTest::newRow("millions") << qint64(2'500'000) << QStringLiteral("2.5M");
        QTest::newRow("zero") << qint64(0) << QStringLiteral("0");
    }
    void compactNumbers()
    {
        QFETCH(qint64, n);
        QFETCH(QString, expected);
        // Pins the process-wide default locale, so the dot in 1.2K does not depend on the
        // machine's settings.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QCOMPARE(SignalLabSearch::compact(n), expected);
        QLocale::setDefault(QLocale::c());
    }
};

// The .moc include has to follow the class, since a Q_OBJECT class declared in a source file needs
// its moc output there.
QV_TEST_CLASS(SignalLabSearchTest)
#include "SignalLabSearchTest.moc"
