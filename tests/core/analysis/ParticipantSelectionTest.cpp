/*
 * Checks ParticipantSelection, which holds the candidate list shown to the user and the two names
 * assigned to the sides. load() sorts and shortens the list and lets ParticipantResolver propose a
 * pair. assign() then changes one side by hand and withdraws the automatic reason. A pair is valid
 * when it has two different, non-empty names, and settled when it is valid and still automatic.
 * Signals are checked too, since they must be sent on real changes only.
 */
#include "TestRegistry.h"

#include "core/analysis/ParticipantResolver.h"
#include "core/analysis/ParticipantSelection.h"

#include <algorithm>

#include <QSignalSpy>
#include <QTest>

using namespace qv;
using Role = ParticipantSelection::Role;

// Declared for the role column and for the expected names, where an unset optional differs from an
// empty string.
Q_DECLARE_METATYPE(qv::ParticipantSelection::Role)
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// Without a count the candidate ranks as if it had zero messages.
ParticipantCandidate candidate(const QString& name, std::optional<qint64> count = std::nullopt)
{
    return ParticipantCandidate {name, count, {}};
}

// Reduces a list to its names, so that order can be compared and a failure shows readable text.
QStringList namesOf(const QList<ParticipantCandidate>& candidates)
{
    QStringList names;
    for (const ParticipantCandidate& c : candidates)
        names.append(c.name);
    return names;
}

} // namespace

class ParticipantSelectionTest : public QObject
{
    Q_OBJECT

private slots:
    void startsEmpty()
    {
        const ParticipantSelection selection;
        QVERIFY(selection.candidates().isEmpty());
        // An unset side is an empty optional, not an empty name. The assign table treats those two
        // as different states.
        QVERIFY(!selection.meName() && !selection.themName() && !selection.autoReason());
        QVERIFY(!selection.isValid());
        QVERIFY(!selection.isSettled());
    }

    void loadSortsByCountStably()
    {
        ParticipantSelection selection;
        selection.load({candidate("A", 5), candidate("B"), candidate("C", 5), candidate("D", 12)}, {});
        // D leads with 12. A and C tie at 5 and keep the order they arrived in, and B, without a
        // count, comes last.
        QCOMPARE(namesOf(selection.candidates()), (QStringList {"D", "A", "C", "B"}));
    }

    void loadDecidesOnServerOrder()
    {
        // The list is shown sorted, while the decision works on the names as the service sent them.
        ParticipantSelection selection;
        RelationshipContext context;
        context.userName = QStringLiteral("Me");
        // Both names are self words, so the user name has to decide. Sorting puts "Myself" first
        // with 50 messages, yet "Me" with 1 becomes the user's side.
        selection.load({candidate("Me", 1), candidate("Myself", 50)}, context);
        QCOMPARE(namesOf(selection.candidates()), (QStringList {"Myself", "Me"}));
        QCOMPARE(selection.meName(), QStringLiteral("Me"));
        QCOMPARE(selection.themName(), QStringLiteral("Myself"));
        QCOMPARE(selection.autoReason(), ParticipantResolver::userNameReason);
        QVERIFY(selection.isSettled());
    }

    // The service may send hundreds of thousands of senders: the selection keeps those with the most
    // messages, as the whole list sorted would show them first, and decides among those alone.
    void keepsThoseWithMostMessages_data()
    {
        QTest::addColumn<int>("count");
        // The sizes lie just below, at and just above the limit, where an off-by-one in the cut
        // would show. The last row is far beyond it.
        QTest::newRow("fewer than kept") << int(ParticipantSelection::maximumCandidates) - 1;
        QTest::newRow("as many as kept") << int(ParticipantSelection::maximumCandidates);
        QTest::newRow("one more") << int(ParticipantSelection::maximumCandidates) + 1;
        QTest::newRow("fifty times as many") << int(ParticipantSelection::maximumCandidates) * 50;
    }

    void keepsThoseWithMostMessages()
    {
        QFETCH(int, count);
        QList<ParticipantCandidate> candidates;
        // Each fifth sender has no count and the others get values from 0 to 12: the first four
        // are 0, 2, 4 and 6. With so few distinct values there are many ties, so the cut falls
        // among equals and a selection that does not keep arrival order is caught.
        for (int i = 0; i < count; ++i)
            candidates.append(candidate(QStringLiteral("Sender %1").arg(i),
                i % 5 == 4 ? std::nullopt : std::optional<qint64>((i * 7919) % 13)));
        QList<ParticipantCandidate> sorted = candidates;
        // The reference is a stable sort of the whole list, with a missing count read as zero.
        // Whatever way load() picks its candidates, the result must equal the front part of this
        // list.
        std::stable_sort(sorted.begin(), sorted.end(),
            [](const auto& a, const auto& b) { return a.messageCount.value_or(0) > b.messageCount.value_or(0); });
        ParticipantSelection selection;
        selection.load(candidates, {});
        // Below the limit the whole list is kept, above it exactly the maximum.
        QCOMPARE(selection.candidates().size(), std::min<qsizetype>(count, ParticipantSelection::maximumCandidates));
        QCOMPARE(namesOf(selection.candidates()), namesOf(sorted.first(selection.candidates().size())));
    }

    void decidesAmongThoseKept_data()
    {
        QTest::addColumn<qint64>("themCount");
        QTest::addColumn<std::optional<QString>>("them");
        QTest::newRow("both sides kept") << qint64(40) << std::optional<QString>(QStringLiteral("Them"));
        // With no messages "Them" ranks behind all the senders with one message and drops off the
        // list.
        QTest::newRow("other side not kept") << qint64(0) << std::optional<QString>();
    }

    void decidesAmongThoseKept()
    {
        QFETCH(qint64, themCount);
        QFETCH(std::optional<QString>, them);
        QList<ParticipantCandidate> candidates;
        // Three times the limit with one message each is enough to fill all the places that "Me"
        // leaves free.
        for (qsizetype i = 0; i < ParticipantSelection::maximumCandidates * 3; ++i)
            candidates.append(candidate(QStringLiteral("Sender %1").arg(i), 1));
        // "Me" has the most messages and is kept in both rows, at the front.
        candidates.append(candidate(QStringLiteral("Me"), 50));
        candidates.append(candidate(QStringLiteral("Them"), themCount));
        ParticipantSelection selection;
        selection.load(candidates, {});
        QCOMPARE(selection.candidates().size(), ParticipantSelection::maximumCandidates);
        QCOMPARE(selection.candidates().first().name, QStringLiteral("Me"));
        QCOMPARE(selection.themName(), them);
        // "Me" alone among many marks no pair, so both sides are set or both are empty. A
        // half-filled pair is not proposed.
        QCOMPARE(selection.meName().has_value(), them.has_value());
    }

    void loadReplacesAnEarlierChoice()
    {
        ParticipantSelection selection;
        selection.load({candidate("Me"), candidate("Alice")}, {});
        // Leaves a choice made by hand behind, which the next load has to clear. The new names
        // hold no role word, so nothing takes its place.
        selection.assign(QStringLiteral("Alice"), Role::me);
        selection.load({candidate("Jordan"), candidate("Sam"), candidate("Alex")}, {});
        QVERIFY(!selection.meName() && !selection.themName() && !selection.autoReason());
        // An empty list is a valid input and empties the selection.
        selection.load({}, {});
        QVERIFY(selection.candidates().isEmpty());
        QVERIFY(!selection.meName() && !selection.themName() && !selection.autoReason());
    }

    void assign_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<Role>("role");
        QTest::addColumn<std::optional<QString>>("me");
        QTest::addColumn<std::optional<QString>>("them");
        QTest::addColumn<bool>("valid");
        const std::optional<QString> none;
        // Starting from the automatic pair me "Me", them "Alice", with "Bob" unassigned.
        QTest::newRow("the other side's name as me empties them")
            << QStringLiteral("Alice") << Role::me << std::optional<QString>("Alice") << none << false;
        QTest::newRow("my name as them empties me")
            << QStringLiteral("Me") << Role::them << none << std::optional<QString>("Me") << false;
        QTest::newRow("a third name as them replaces them only")
            << QStringLiteral("Bob") << Role::them << std::optional<QString>("Me") << std::optional<QString>("Bob")
            << true;
        QTest::newRow("a third name as me replaces me only")
            << QStringLiteral("Bob") << Role::me << std::optional<QString>("Bob") << std::optional<QString>("Alice")
            << true;
        QTest::newRow("pressing an active button keeps both names")
            << QStringLiteral("Me") << Role::me << std::optional<QString>("Me") << std::optional<QString>("Alice")
            << true;
        // The side is set, but to an empty string. That is why validity has to look at the text
        // and not just at whether a value is present.
        QTest::newRow("an empty name is assigned but never valid")
            << QString() << Role::them << std::optional<QString>("Me") << std::optional<QString>(QString()) << false;
    }

    void assign()
    {
        QFETCH(QString, name);
        QFETCH(Role, role);
        QFETCH(std::optional<QString>, me);
        QFETCH(std::optional<QString>, them);
        QFETCH(bool, valid);
        ParticipantSelection selection;
        selection.load({candidate("Me", 3), candidate("Alice", 9), candidate("Bob", 1)}, {});
        // Three candidates but one self and no other word: nothing automatic, so set the pair by hand.
        selection.assign(QStringLiteral("Me"), Role::me);
        // This pair is the starting point of all the rows. The row's own assignment follows.
        selection.assign(QStringLiteral("Alice"), Role::them);
        selection.assign(name, role);
        QCOMPARE(selection.meName(), me);
        QCOMPARE(selection.themName(), them);
        QCOMPARE(selection.isValid(), valid);
        // The presses above have already ended any automatic state, so no row can be settled,
        // however valid its pair is.
        QVERIFY(!selection.autoReason());
        QVERIFY(!selection.isSettled());
    }

    void anyPressEndsTheAutomaticState()
    {
        ParticipantSelection selection;
        selection.load({candidate("Me"), candidate("Alice")}, {});
        // The pair must be automatic before the press. Otherwise the single reason signal below
        // would prove nothing.
        QVERIFY(selection.isSettled());
        QSignalSpy reason(&selection, &ParticipantSelection::autoReasonChanged);
        QSignalSpy me(&selection, &ParticipantSelection::meNameChanged);
        // Presses the name that is already chosen. The name does not change, so meNameChanged
        // stays silent, but the choice now counts as the user's own and the reason goes.
        selection.assign(QStringLiteral("Me"), Role::me);
        QCOMPARE(reason.count(), 1);
        QCOMPARE(me.count(), 0);
        QVERIFY(selection.isValid());
        QVERIFY(!selection.isSettled());
    }

    void withdrawKeepsNames()
    {
        ParticipantSelection selection;
        selection.load({candidate("You"), candidate("Them"), candidate("Bob")}, {});
        // Removes the reason alone. The pair stays usable, but it is no longer settled and so
        // waits for the user.
        selection.withdrawAutomaticReason();
        QCOMPARE(selection.meName(), QStringLiteral("You"));
        QCOMPARE(selection.themName(), QStringLiteral("Them"));
        QVERIFY(selection.isValid());
        QVERIFY(!selection.isSettled());
    }

    void isValid_data()
    {
        QTest::addColumn<QString>("me");
        QTest::addColumn<QString>("them");
        QTest::addColumn<bool>("valid");
        QTest::newRow("two names") << "Sam"
                                   << "Alex" << true;
        // The comparison is on exact text, unlike the resolver, which folds "Sam" and "sam" into
        // one. Two senders that differ in case can therefore be told apart here.
        QTest::newRow("case makes them different") << "Sam"
                                                   << "sam" << true;
        QTest::newRow("the same text twice") << "Sam"
                                             << "Sam" << false;
    }

    void isValid()
    {
        QFETCH(QString, me);
        QFETCH(QString, them);
        QFETCH(bool, valid);
        ParticipantSelection selection;
        // No list has been loaded, and assign() takes the names all the same: it does not check
        // them against the candidates.
        selection.assign(them, Role::them);
        selection.assign(me, Role::me);
        if (me == them) {
            // Assigning one name to both roles moves it; the pair can never hold the same text.
            QVERIFY(!selection.themName());
        }
        QCOMPARE(selection.isValid(), valid);
    }

    void roleLooksAtMeFirst()
    {
        ParticipantSelection selection;
        selection.assign(QStringLiteral("Alice"), Role::them);
        selection.assign(QStringLiteral("Me"), Role::me);
        QCOMPARE(selection.role(QStringLiteral("Me")), Role::me);
        QCOMPARE(selection.role(QStringLiteral("Alice")), Role::them);
        // A name on neither side has no role, which is reported as an empty optional.
        QCOMPARE(selection.role(QStringLiteral("Bob")), std::nullopt);
    }

    void equalValuesAreSilent()
    {
        ParticipantSelection selection;
        const QList<ParticipantCandidate> list {candidate("Me", 2), candidate("Alice", 1)};
        selection.load(list, {});
        // The spies are attached after the first load, whose changes are real and would be counted
        // otherwise.
        QSignalSpy candidates(&selection, &ParticipantSelection::candidatesChanged);
        QSignalSpy me(&selection, &ParticipantSelection::meNameChanged);
        QSignalSpy them(&selection, &ParticipantSelection::themNameChanged);
        QSignalSpy reason(&selection, &ParticipantSelection::autoReasonChanged);
        // Loading the same list leads to the same order, pair and reason, so none of the four
        // signals may be sent. A load that cleared the fields first and then filled them again
        // would fail here.
        selection.load(list, {});
        QCOMPARE(candidates.count() + me.count() + them.count() + reason.count(), 0);
        selection.withdrawAutomaticReason();
        // The first withdrawal clears the reason and signals once. The second finds nothing to
        // clear and stays silent.
        selection.withdrawAutomaticReason();
        QCOMPARE(reason.count(), 1);
    }
};

QV_TEST_CLASS(ParticipantSelectionTest)
#include "ParticipantSelectionTest.moc"
