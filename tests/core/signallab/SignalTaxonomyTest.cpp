/*
 * Checks the signal taxonomy's tables and lookups against values written out here. The data-driven
 * tests come in pairs: a function ending in _data fills a table, and QtTest runs its partner once
 * for each row. Families are pinned by position, texts, motion numbers and block of signals, while
 * the signals themselves are compared with the vocabulary, whose order they must follow. The
 * stream is checked as a reordering of the same signals, then as a sequence that repeats without
 * end in both directions.
 */
#include "TestRegistry.h"

#include "core/signallab/SignalLabVocabulary.h"
#include "core/signallab/SignalTaxonomy.h"

#include <QSet>
#include <QTest>

using namespace qv;
using SignalTaxonomy::Family;
using SignalTaxonomy::Lead;
using SignalTaxonomy::Motion;

// addColumn and QFETCH pass values through Qt's meta-type system, which has to know Motion. The
// macro belongs outside any namespace, hence the full name.
Q_DECLARE_METATYPE(qv::SignalTaxonomy::Motion)

class SignalTaxonomyTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void families_data()
    {
        // Rows must give their values in this column order and with matching types; a string
        // literal is stored as a QString. The first and count values lay the blocks end to end:
        // escalation takes 0 to 32, repair 33 to 57, and the last block ends at 128 + 14 = 142,
        // the size of all().
        QTest::addColumn<int>("order");
        QTest::addColumn<QString>("rawValue");
        QTest::addColumn<QString>("title");
        QTest::addColumn<Motion>("motion");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("count");
        QTest::newRow("escalation") << 0 << "escalationConflict"
                                    << "Escalation" << Motion {3.4, 0.42, 0.95, -0.15, 1.05, Lead::them} << 0 << 33;
        QTest::newRow("repair") << 1 << "repairReconciliation"
                                << "Repair" << Motion {1.5, 0.08, 0.8, 0.55, 0.85, Lead::you} << 33 << 25;
        QTest::newRow("vulnerability") << 2 << "vulnerabilityMarkers"
                                       << "Vulnerability" << Motion {1.7, 0.14, 0.62, 0.1, 0.95, Lead::you} << 58 << 10;
        QTest::newRow("bonding") << 3 << "positiveBonding"
                                 << "Bonding" << Motion {1.9, 0.06, 0.22, 0.05, 0.8, Lead::none} << 68 << 6;
        QTest::newRow("control") << 4 << "controlDominance"
                                 << "Control" << Motion {2.1, 0.16, 1.15, -0.05, 0.9, Lead::them} << 74 << 12;
        QTest::newRow("investment") << 5 << "investmentCommitment"
                                    << "Investment" << Motion {1.1, 0.05, 0.45, 0.05, 0.9, Lead::none} << 86 << 15;
        QTest::newRow("withdrawal") << 6 << "withdrawalAvoidance"
                                    << "Withdrawal" << Motion {1.6, 0.1, 0.7, 0.92, 1.0, Lead::you} << 101 << 6;
        QTest::newRow("intimacy") << 7 << "intimacySexual"
                                  << "Intimacy" << Motion {2.0, 0.12, 0.85, 0.0, 0.95, Lead::none} << 107 << 16;
        QTest::newRow("risk") << 8 << "riskSafety"
                              << "Risk" << Motion {0.9, 0.55, 0.5, 0.15, 1.2, Lead::them} << 123 << 5;
        QTest::newRow("coordination") << 9 << "coordinationContext"
                                      << "Coordination" << Motion {1.3, 0.04, 0.16, 0.1, 0.45, Lead::none} << 128 << 14;
    }

    void families()
    {
        QFETCH(int, order);
        QFETCH(QString, rawValue);
        QFETCH(QString, title);
        QFETCH(Motion, motion);
        QFETCH(int, first);
        QFETCH(int, count);
        const Family family = Family::allCases()[size_t(order)];
        QCOMPARE(family.rawValue(), rawValue);
        QCOMPARE(family.title(), title);
        QCOMPARE(family.motion(), motion);
        QCOMPARE(Family::fromRawValue(rawValue), std::optional(family));
        // The family's signals stand in one block of all().
        const QList<SignalTaxonomy::Signal>& all = SignalTaxonomy::all();
        // Checks both sides of the block: inside it each signal has to carry this family, outside
        // it none may. For repair that is true for i from 33 to 57 and false elsewhere.
        for (int i = 0; i < int(all.size()); ++i)
            QCOMPARE(all[i].family == family, i >= first && i < first + count);
    }

    void familiesFromRawValuesAreExact()
    {
        QVERIFY(!Family::fromRawValue(u"escalation_conflict"));
        QVERIFY(!Family::fromRawValue(u"EscalationConflict"));
        QVERIFY(Family::fromRawValue(u"escalationConflict"));
    }

    void allFollowsTheVocabulary()
    {
        const QList<SignalTaxonomy::Signal>& all = SignalTaxonomy::all();
        const auto& entries = SignalLabVocabulary::entries();
        QCOMPARE(all.size(), 142);
        // The order must match entry by entry, so adding a vocabulary entry also changes the count
        // above and the blocks in families_data().
        for (qsizetype i = 0; i < all.size(); ++i)
            QCOMPARE(all[i].key, entries[i].label);
        QCOMPARE(all[17].key, QStringLiteral("harm.victim_play"));
        QCOMPARE(all[17].id(), QStringLiteral("harm.victim_play"));
    }

    void streamInterleavesEverySignalOnce()
    {
        const QList<SignalTaxonomy::Signal>& stream = SignalTaxonomy::stream();
        QCOMPARE(stream.size(), 142);
        QStringList head;
        for (int i = 0; i < 6; ++i)
            head.append(stream[i].key);
        QCOMPARE(head,
            QStringList({"emotion.anger", "sex.heal.check_in", "sex.avoidance_withdrawal", "harm.victim_play",
                "emotion.gratitude", "act.threaten"}));
        QCOMPARE(stream.back().key, QStringLiteral("need.trust_honesty"));
        const QList<SignalTaxonomy::Signal>& all = SignalTaxonomy::all();
        // Sets drop repeats, so equal sets alone would let a signal appear twice. The size of 142
        // checked above rules that out, as long as all() itself holds 142 distinct signals.
        QCOMPARE(QSet<SignalTaxonomy::Signal>(stream.cbegin(), stream.cend()),
            QSet<SignalTaxonomy::Signal>(all.cbegin(), all.cend()));
    }

    void streamedWrapsAround_data()
    {
        QTest::addColumn<qint64>("position");
        QTest::addColumn<QString>("key");
        QTest::newRow("0") << qint64(0) << "emotion.anger";
        QTest::newRow("1") << qint64(1) << "sex.heal.check_in";
        QTest::newRow("143") << qint64(143) << "sex.heal.check_in";
        // Position -1 is the last entry, index 141. In C++ the remainder of -1 by 142 is -1, so a
        // plain % would not give a valid index for negative positions.
        QTest::newRow("-1") << qint64(-1) << "need.trust_honesty";
        QTest::newRow("-142") << qint64(-142) << "emotion.anger";
        // Whole rounds cancel out: 142 * 1000000 + 3 leaves index 3, and one step before a
        // multiple of 142 leaves index 141.
        QTest::newRow("many rounds on") << qint64(142) * 1000000 + 3 << "harm.victim_play";
        QTest::newRow("many rounds back") << qint64(-142) * 1000000 - 1 << "need.trust_honesty";
    }

    void streamedWrapsAround()
    {
        QFETCH(qint64, position);
        QFETCH(QString, key);
        QCOMPARE(SignalTaxonomy::streamed(position).key, key);
    }

    void signalsDifferByFamily()
    {
        const SignalTaxonomy::Signal a {"harm.victim_play", Family::escalationConflict};
        const SignalTaxonomy::Signal b {"harm.victim_play", Family::riskSafety};
        // Key and family together make a signal's identity. In the set the repeated a collapses,
        // which needs a hash that agrees with ==, while b stays although its key is the same.
        QVERIFY(!(a == b));
        QVERIFY(a == (SignalTaxonomy::Signal {"harm.victim_play", Family::escalationConflict}));
        QCOMPARE(QSet<SignalTaxonomy::Signal>({a, b, a}).size(), 2);
    }
};

QV_TEST_CLASS(SignalTaxonomyTest)
#include "SignalTaxonomyTest.moc"
