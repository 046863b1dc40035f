/*
 * Checks how ParticipantResolver picks the user and the other person from a list of sender names.
 * Names are first normalised, then compared with two fixed word sets and with the user and contact
 * names from the relationship context. The rows of resolve_data show the order of the attempts:
 * role labels, a single marked side of two, then the context names, with elimination when two
 * candidates are present. In doubt the result is empty rather than a guess. A result carries the
 * names as received and the reason for the choice.
 */
#include "TestRegistry.h"

#include "core/analysis/ParticipantResolver.h"

#include <QTest>

using namespace qv;
using Resolution = ParticipantResolver::Resolution;

// Needed for the expected column, where an empty optional means that no pair could be decided.
Q_DECLARE_METATYPE(std::optional<qv::ParticipantResolver::Resolution>)

namespace {

// Leaves the message count unset, as the decision does not use it.
QList<ParticipantCandidate> named(const QStringList& names)
{
    QList<ParticipantCandidate> candidates;
    for (const QString& name : names)
        candidates.append(ParticipantCandidate {name, std::nullopt, {}});
    return candidates;
}

// Sets the two names and leaves the rest of the context at its defaults.
RelationshipContext withNames(const QString& user, const QString& contact)
{
    RelationshipContext context;
    context.userName = user;
    context.contactName = contact;
    return context;
}

} // namespace

class ParticipantResolverTest : public QObject
{
    Q_OBJECT

private slots:
    void normalize_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("accents and capitals fold") << QStringLiteral("Zoë") << QStringLiteral("zoe");
        // The hyphen is dropped, not replaced by a blank, so the result differs from the role word
        // "account holder". A row in resolve_data depends on this.
        QTest::newRow("hyphen vanishes without a blank")
            << QStringLiteral("Account-Holder") << QStringLiteral("accountholder");
        QTest::newRow("runs of blanks become one")
            << QStringLiteral("ACCOUNT   HOLDER") << QStringLiteral("account holder");
        QTest::newRow("ends trimmed") << QStringLiteral("  Me ") << QStringLiteral("me");
        QTest::newRow("address characters kept")
            << QStringLiteral("Jo.Ann@Mail.com") << QStringLiteral("jo.ann@mail.com");
        // Tab and newline are removed like the apostrophe and do not turn into blanks. The one
        // blank left comes from the ordinary space before the 2.
        QTest::newRow("tabs newlines apostrophes and emoji vanish")
            << QStringLiteral("O'Brien\t\n😀 2") << QStringLiteral("obrien 2");
        // Names without a Latin letter can end up empty. An empty result must match nothing, or
        // two unrelated Cyrillic names would count as equal.
        QTest::newRow("another script normalises to empty") << QStringLiteral("Алиса") << QString();
    }

    void normalize()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(ParticipantResolver::normalize(text), expected);
    }

    void wordSetsAreDisjoint()
    {
        // A word in both sets would mark one candidate as the user and the other person at once.
        // The sizes are fixed too, so adding a word means updating this test.
        QVERIFY(!ParticipantResolver::selfNames().intersects(ParticipantResolver::otherNames()));
        QCOMPARE(ParticipantResolver::selfNames().size(), 6);
        QCOMPARE(ParticipantResolver::otherNames().size(), 6);
    }

    void resolve_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("contact");
        QTest::addColumn<std::optional<Resolution>>("expected");
        using ParticipantResolver::contextNamesReason;
        using ParticipantResolver::markedSideReason;
        using ParticipantResolver::roleLabelsReason;
        using ParticipantResolver::userNameReason;
        // Builds the expected result from UTF-8, because some rows hold accented or Cyrillic
        // names.
        const auto is = [](const char* me, const char* them, const QString& reason) {
            return std::optional<Resolution>(Resolution {QString::fromUtf8(me), QString::fromUtf8(them), reason});
        };
        const std::optional<Resolution> none;

        QTest::newRow("no candidate") << QStringList {} << "Me"
                                      << "Alice" << none;
        // The user name matches, but there is nobody left for the other side.
        QTest::newRow("one candidate, whatever the context") << QStringList {"Me"} << "Me"
                                                             << "" << none;
        // "Me" is a self word and just one other candidate remains, so Alice is taken by
        // elimination.
        QTest::newRow("one marked side of two") << QStringList {"Me", "Alice"} << ""
                                                << "" << is("Me", "Alice", markedSideReason);
        QTest::newRow("marked side may come second") << QStringList {"Alice", "sender"} << ""
                                                     << "" << is("sender", "Alice", markedSideReason);
        // One self word and one other word are enough among three candidates. Bob is simply left
        // out.
        QTest::newRow("role labels among three") << QStringList {"You", "Them", "Bob"} << ""
                                                 << "" << is("You", "Them", roleLabelsReason);
        // "ME " is compared as "me" but returned with its capitals and trailing blank. With two
        // candidates this could also pass as a marked side, so the reason shows that role labels
        // are tried first.
        QTest::newRow("role labels keep the name as received") << QStringList {"ME ", "Counterparty"} << ""
                                                               << "" << is("ME ", "Counterparty", roleLabelsReason);
        // The user name points to Alice, yet the two labels win and Alice ends up on neither side.
        QTest::newRow("role labels before the context names")
            << QStringList {"Alice", "other party", "Account Holder"} << "Alice"
            << "" << is("Account Holder", "other party", roleLabelsReason);
        // Two self words cancel the marked side. The user name then matches "Me" but not "Myself",
        // and the one left over becomes the other side.
        QTest::newRow("two self words fall to the user name") << QStringList {"Me", "Myself"} << "Me"
                                                              << "" << is("Me", "Myself", userNameReason);
        QTest::newRow("two self words without a user name") << QStringList {"Me", "Myself"} << ""
                                                            << "" << none;
        // With three candidates a lone self word leaves two possible others, so it is not enough,
        // and the context has to name both sides.
        QTest::newRow("marked side among three, context decides") << QStringList {"Me", "Alice", "Bob"} << "Me"
                                                                  << "Bob" << is("Me", "Bob", contextNamesReason);
        QTest::newRow("user name folded and trimmed, no contact") << QStringList {"Jordan", "Alice"} << " jordan "
                                                                  << "" << is("Jordan", "Alice", userNameReason);
        // An unknown contact does not block the result. With two candidates, finding the user is
        // enough.
        QTest::newRow("contact not found, elimination of two") << QStringList {"Jordan", "Alice"} << "Jordan"
                                                               << "Sam" << is("Jordan", "Alice", userNameReason);
        QTest::newRow("contact found among three") << QStringList {"Jordan", "Alice", "Sam"} << "JORDAN"
                                                   << "sam" << is("Jordan", "Sam", contextNamesReason);
        // Both sides are folded before comparing: "Zoë" and "zoe" meet as "zoe", "Chloé" and
        // "CHLOE" as "chloe".
        QTest::newRow("accented names match folded") << QStringList {"Zoë", "Chloé"} << "zoe"
                                                     << "CHLOE" << is("Zoë", "Chloé", contextNamesReason);
        QTest::newRow("user among three without contact") << QStringList {"Jordan", "Alice", "Sam"} << "Jordan"
                                                          << "" << none;
        // "Sam" and "sam" fold to the same text, so the user name matches twice. Finding the
        // contact does not rescue the result.
        QTest::newRow("ambiguous user name") << QStringList {"Sam", "sam", "Alice"} << "Sam"
                                             << "Alice" << none;
        // A contact equal to the user is set aside. Otherwise Jordan would stand on both sides.
        // Elimination then gives Alice.
        QTest::newRow("contact same as user is not a contact") << QStringList {"Jordan", "Alice"} << "Jordan"
                                                               << "Jordan" << is("Jordan", "Alice", userNameReason);
        // "AL" matches both "Al" and "al", and with three candidates there is no elimination to
        // fall back on.
        QTest::newRow("ambiguous contact among three") << QStringList {"Jordan", "Al", "al"} << "Jordan"
                                                       << "AL" << none;
        // Blanks and a newline normalise to empty. The contact alone never leads to the user, even
        // with two candidates.
        QTest::newRow("blank user name") << QStringList {"Jordan", "Alice"} << "  \n"
                                         << "Alice" << none;
        QTest::newRow("empty user name") << QStringList {"Jordan", "Alice"} << ""
                                         << "Alice" << none;
        // The name normalises to "accountholder", which is not a role word, so no side is marked.
        QTest::newRow("hyphenated role word is a name") << QStringList {"Account-Holder", "Alice", "Bob"} << ""
                                                        << "" << none;
        // The raw texts are identical, but both normalise to empty and so do not match.
        QTest::newRow("user name in another script matches nothing") << QStringList {"Алиса", "Bob"} << "Алиса"
                                                                     << "Bob" << none;
        // The Cyrillic name is reached by elimination and not by its match, which is why the
        // reason is the user name.
        QTest::newRow("contact in another script matches nothing, elimination of two")
            << QStringList {"Jordan", "Борис"} << "Jordan"
            << "Борис" << is("Jordan", "Борис", userNameReason);
        QTest::newRow("contact in another script among three") << QStringList {"Jordan", "Борис", "Alice"} << "Jordan"
                                                               << "Борис" << none;
        QTest::newRow("user of punctuation only matches nothing") << QStringList {"!!!", "Bob"} << "!!!"
                                                                  << "" << none;
        // A name past the longest read is not normalised: it matches nothing, whatever it holds.
        const QString padding(ParticipantResolver::longestMatchedName - 2, QLatin1Char(' '));
        QTest::newRow("marked side as long as the longest read")
            << QStringList {QStringLiteral("Me") + padding, "Alice"} << ""
            << "" << std::optional<Resolution>(Resolution {QStringLiteral("Me") + padding, "Alice", markedSideReason});
        // One more blank takes the name over the limit. Trimming would give "me" again, so the
        // length must be checked on the raw text.
        QTest::newRow("marked side past the longest read matches nothing")
            << QStringList {QStringLiteral("Me") + padding + QLatin1Char(' '), "Alice"} << ""
            << "" << none;
        // The limit applies to the context's user name as well as to the candidates.
        QTest::newRow("user name past the longest read matches nothing")
            << QStringList {"Jordan", "Alice"} << QStringLiteral("Jordan") + padding + QLatin1Char('!') << "" << none;
    }

    void resolve()
    {
        QFETCH(QStringList, names);
        QFETCH(QString, user);
        QFETCH(QString, contact);
        QFETCH(std::optional<Resolution>, expected);
        QCOMPARE(ParticipantResolver::resolve(named(names), withNames(user, contact)), expected);
    }

    void messageCountsPlayNoPart()
    {
        QList<ParticipantCandidate> candidates = named({QStringLiteral("Alice"), QStringLiteral("Me")});
        // 900 against 1 would favour Alice if counts had a say. The self word must still decide.
        candidates[0].messageCount = 900;
        candidates[1].messageCount = 1;
        const auto resolution = ParticipantResolver::resolve(candidates, {});
        QVERIFY(resolution);
        QCOMPARE(resolution->me, QStringLiteral("Me"));
    }
};

QV_TEST_CLASS(ParticipantResolverTest)
#include "ParticipantResolverTest.moc"
