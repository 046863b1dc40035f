/*
 * Pins down the credential rules: which password requirements a text leaves unmet, which emails
 * and usernames are accepted, and what username is derived from an email. The tables feed text
 * through the static calls of CredentialPolicy and compare plain results, so no state passes from
 * one test to another. Many rows use text where characters, code points and UTF-16 units differ in
 * number, since the lengths are meant to follow what a reader sees as one character.
 */
#include "TestRegistry.h"

#include "core/api/CredentialPolicy.h"

#include <QTest>

using namespace qv;

namespace {

// Reduces the unmet requirements to their ids in the order the policy gives them. QStringList
// equality depends on order, so a row fails on a reordered result as well as on a missing id.
QStringList unmetIds(const QString& password)
{
    QStringList ids;
    for (const auto& requirement : CredentialPolicy::unmetPasswordRequirements(password))
        ids.append(requirement.id);
    return ids;
}

} // namespace

// QTest runs each private slot as a test, except that a slot ending in _data fills the table for
// its namesake, which then runs once per row. QFETCH looks a column up by name and type, so both
// must agree with addColumn.
class CredentialPolicyTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void requirementsInOrder()
    {
        QStringList labels;
        for (const auto& requirement : CredentialPolicy::passwordRequirements())
            labels.append(requirement.id + ": " + requirement.label);
        // The outer parentheses keep the commas of the braced list from being read as further
        // macro arguments.
        QCOMPARE(labels,
            (QStringList { "length: At least 8 characters", "lower: One lowercase letter",
                "upper: One uppercase letter", "number: One number", "symbol: One special character" }));
    }

    void unmetRequirements_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QStringList>("unmet");
        QTest::newRow("empty") << "" << QStringList { "length", "lower", "upper", "number", "symbol" };
        QTest::newRow("eight lowercase letters") << "abcdefgh" << QStringList { "upper", "number", "symbol" };
        QTest::newRow("all met") << "Abcdef1!" << QStringList {};
        QTest::newRow("a space is not a symbol") << "Abcdef1 x" << QStringList { "symbol" };
        QTest::newRow("an underscore is a symbol") << "Abcdef1_x" << QStringList {};
        QTest::newRow("digit of another script is a number") << QString::fromUtf8("Abcdefg٣!") << QStringList {};
        QTest::newRow("fraction is a number") << QString::fromUtf8("Abcdefg½!") << QStringList {};
        // Eight characters, so length is met; the letters are neither lower nor upper case, and
        // being letters they do not count as special characters either.
        QTest::newRow("caseless letter is neither case nor symbol")
            << QString::fromUtf8("日本語日本語日本") << QStringList { "lower", "upper", "number", "symbol" };
        // Seven visible characters in eight UTF-16 units: the accent joins the e before it, so
        // counting units would wrongly meet the minimum of 8.
        QTest::newRow("combining accent does not add a character")
            << QString::fromUtf8("Abc1!fe\u0301") << QStringList { "length" };
        // Woman, joiner and laptop form one character, giving 4 in all, although the text takes 3
        // + 5 = 8 UTF-16 units.
        QTest::newRow("emoji sequence is one character and a symbol")
            << QString::fromUtf8("Ab1\U0001F469\u200D\U0001F4BB") << QStringList { "length" };
    }

    void unmetRequirements()
    {
        QFETCH(QString, password);
        QFETCH(QStringList, unmet);
        QCOMPARE(unmetIds(password), unmet);
    }

    void emails_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<bool>("valid");
        QTest::newRow("plain") << "ada@example.org" << true;
        QTest::newRow("at sign first") << "@example.org" << false;
        QTest::newRow("no at sign") << "ada.example.org" << false;
        QTest::newRow("domain without dot") << "ada@localhost" << false;
        QTest::newRow("dot right after at") << "ada@.example.org" << false;
        QTest::newRow("dot at the end") << "ada@example.org." << false;
        QTest::newRow("space inside") << "ada lovelace@example.org" << false;
        QTest::newRow("spaces and tabs around are trimmed") << " \tada@example.org \t" << true;
        QTest::newRow("no-break space around is trimmed") << QString::fromUtf8("\u00A0ada@example.org") << true;
        // Trimming covers spaces, tabs and the no-break space but leaves a line break in place, so
        // callers can get true for text that still ends in one.
        QTest::newRow("trailing line break stays and is accepted") << "ada@example.org\n" << true;
        QTest::newRow("second at sign after the first") << "ada@b@example.org" << true;
        QTest::newRow("any script") << QString::fromUtf8("ñandú@ejemplo.es") << true;
    }

    void emails()
    {
        QFETCH(QString, email);
        QFETCH(bool, valid);
        QCOMPARE(CredentialPolicy::isValidEmail(email), valid);
    }

    void usernames_data()
    {
        QTest::addColumn<QString>("username");
        QTest::addColumn<bool>("valid");
        QTest::newRow("2 characters") << "ab" << false;
        QTest::newRow("3 characters") << "abc" << true;
        QTest::newRow("20 characters") << QString(20, 'a') << true;
        QTest::newRow("21 characters") << QString(21, 'a') << false;
        QTest::newRow("hyphen") << "ada-l" << false;
        QTest::newRow("space") << "ada l" << false;
        // Letters and digits are not limited to ASCII: the accented e and the Arabic-Indic 3 both
        // pass.
        QTest::newRow("accented letters and other digits") << QString::fromUtf8("José٣") << true;
        QTest::newRow("combining accent counts with its letter") << QString::fromUtf8("abe\u0301") << true;
        QTest::newRow("three underscores") << "___" << true;
    }

    void usernames()
    {
        QFETCH(QString, username);
        QFETCH(bool, valid);
        QCOMPARE(CredentialPolicy::isValidUsername(username), valid);
    }

    // The derived names shown here also satisfy the username rule: 3 to 20 characters, made of
    // letters, digits and underscores.
    void derivedUsernames_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("username");
        QTest::newRow("dot becomes underscore") << "ab.c@example.org"
                                                << "ab_c";
        // Short results are filled up to 3 characters with underscores: "a" gains two, and an
        // empty local part becomes three.
        QTest::newRow("one letter is padded") << "a@example.org"
                                              << "a__";
        QTest::newRow("at sign first") << "@example.org"
                                       << "___";
        QTest::newRow("long local part is cut") << QString(25, 'x') + "@example.org" << QString(20, 'x');
        QTest::newRow("no at sign converts the whole text") << "ada lovelace"
                                                            << "ada_lovelace";
        QTest::newRow("case is kept") << "Ada.Lovelace+x@example.org"
                                      << "Ada_Lovelace_x";
        // Thumb and skin tone are two code points but one character, so they give one underscore
        // and the result is 4 characters long.
        QTest::newRow("emoji becomes one underscore") << QString::fromUtf8("ada\U0001F44D\U0001F3FD@x.org") << "ada_";
    }

    void derivedUsernames()
    {
        QFETCH(QString, email);
        QFETCH(QString, username);
        QCOMPARE(CredentialPolicy::usernameDerivedFrom(email), username);
    }
};

// The moc include has to follow the class, because a Q_OBJECT class defined in a .cpp gets its
// meta-object code from there.
QV_TEST_CLASS(CredentialPolicyTest)
#include "CredentialPolicyTest.moc"
