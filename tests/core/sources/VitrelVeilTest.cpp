/*
 * Pins down what VitrelVeil::redact() replaces, leaves alone and counts. A table of short texts
 * covers single rules, their limits and the order in which they apply. A second test builds a long
 * text and compares the result, rule by rule, with ICU running a reference pattern over the whole
 * text at once. The presets are checked last, since the other tests build their options from them
 * or from a default Options.
 */
#include "TestRegistry.h"

#include "core/sources/VitrelVeil.h"

#include <memory>

#include <unicode/regex.h>

#include <QTest>

using namespace qv;
using Counts = std::map<QString, int>;

// The alias keeps the comma of the map type out of the macro argument. Both types must be declared
// as metatypes at global scope to serve as test data columns.
Q_DECLARE_METATYPE(Counts)
Q_DECLARE_METATYPE(VitrelVeil::Options)

namespace {
// Takes a pointer to the flag to switch on; the others keep their default, which presets() checks
// to be off.
VitrelVeil::Options only(bool VitrelVeil::Options::*field)
{
    VitrelVeil::Options options;
    options.*field = true;
    return options;
}
} // namespace

class VitrelVeilTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void redacts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<VitrelVeil::Options>("options");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<Counts>("counts");

        const auto all = VitrelVeil::Options::everything();
        QTest::newRow("off leaves text alone")
            << "Call 555-123-4567 or ann@example.com, Ann" << VitrelVeil::Options::off() << QStringList { "Ann" }
            << "Call 555-123-4567 or ann@example.com, Ann" << Counts {};
        QTest::newRow("card in four groups") << "my card is 4111 1111 1111 1111 ok" << all << QStringList {}
                                             << "my card is [card] ok" << Counts { { "cards", 1 } };
        // The phone pattern fits these digits as well (123, 456, 789, 0123), so the card rule has
        // to run first.
        QTest::newRow("thirteen digits are a card")
            << "1234567890123" << all << QStringList {} << "[card]" << Counts { { "cards", 1 } };
        // One digit short of a card: 12 is read as the country code, followed by 345, 678 and
        // 9012.
        QTest::newRow("twelve digits are a phone")
            << "123456789012" << all << QStringList {} << "[phone]" << Counts { { "phones", 1 } };
        QTest::newRow("phone with parentheses")
            << "call (555) 123-4567 now" << all << QStringList {} << "call [phone] now" << Counts { { "phones", 1 } };
        QTest::newRow("phone with country code and dots")
            << "+1 555.123.4567" << all << QStringList {} << "[phone]" << Counts { { "phones", 1 } };
        // A phone needs at least ten digits.
        QTest::newRow("seven digits stay") << "555-1234" << all << QStringList {} << "555-1234" << Counts {};
        // The address ends in letters, so the full stop of the sentence stays.
        QTest::newRow("email") << "write to Ann.Lee+x@Mail.Example.org." << all << QStringList {} << "write to [email]."
                               << Counts { { "emails", 1 } };
        // The closing bracket and the comma are swallowed with the link because only white space,
        // angle brackets and quotes end it.
        QTest::newRow("link runs to white space")
            << "see (https://x.io/a?b=1), ok" << all << QStringList {} << "see ([link] ok" << Counts { { "urls", 1 } };
        QTest::newRow("link in capitals")
            << "WWW.Example.com/page" << all << QStringList {} << "[link]" << Counts { { "urls", 1 } };
        QTest::newRow("link stops at a quote")
            << "<a href=\"http://x.io\">" << all << QStringList {} << "<a href=\"[link]\">" << Counts { { "urls", 1 } };
        QTest::newRow("street address with full stop") << "at 221 Baker St. tonight" << all << QStringList {}
                                                       << "at [address] tonight" << Counts { { "addresses", 1 } };
        QTest::newRow("lower-case address")
            << "12 main street" << all << QStringList {} << "[address]" << Counts { { "addresses", 1 } };
        // Here 5 is taken as the house number and "way" as the street type, with "on the" between
        // them. The row fixes how widely the rule matches.
        QTest::newRow("any two-letter word before a street type")
            << "the 5 on the way in" << all << QStringList {} << "the [address] in" << Counts { { "addresses", 1 } };
        QTest::newRow("names whole words in any case")
            << "ann and ANN met Anna and Joanne" << all << QStringList { "Ann" }
            << "[name] and [name] met Anna and Joanne" << Counts { { "names", 2 } };
        // Two letters are too few to mask; the three of "Ann" are enough.
        QTest::newRow("short names never masked")
            << "Al and Jo" << all << QStringList { "Al", "Jo" } << "Al and Jo" << Counts {};
        // The dot inside the name stands for itself, and the full stop after it is not part of the
        // name and stays.
        QTest::newRow("name with pattern characters matches only itself")
            << "J.R. came, JxRx stayed" << all << QStringList { "J.R" } << "[name]. came, JxRx stayed"
            << Counts { { "names", 1 } };
        QTest::newRow("names off ignores names") << "Ann is here" << only(&VitrelVeil::Options::phones)
                                                 << QStringList { "Ann" } << "Ann is here" << Counts {};
        // Masking names first would leave "[name]@example.com", which the email pattern no longer
        // matches. Emails therefore go first, and only the second "Ann" counts as a name.
        QTest::newRow("name inside an email is gone first")
            << "ann@example.com and Ann" << all << QStringList { "Ann" } << "[email] and [name]"
            << Counts { { "emails", 1 }, { "names", 1 } };
        QTest::newRow("card digits are not seen as a phone")
            << "4111-1111-1111-1111 and 555 123 4567" << all << QStringList {} << "[card] and [phone]"
            << Counts { { "cards", 1 }, { "phones", 1 } };
        QTest::newRow("only phones") << "ann@example.com 555 123 4567" << only(&VitrelVeil::Options::phones)
                                     << QStringList {} << "ann@example.com [phone]" << Counts { { "phones", 1 } };
        // In ICU patterns \d matches decimal digits of other scripts too.
        QTest::newRow("non-ASCII digits are digits")
            << QString::fromUtf8("\xd9\xa5\xd9\xa5\xd9\xa5 \xd9\xa1\xd9\xa2\xd9\xa3 \xd9\xa4\xd9\xa5\xd9\xa6\xd9\xa7")
            << only(&VitrelVeil::Options::phones) << QStringList {} << "[phone]" << Counts { { "phones", 1 } };
        // Ignoring case and finding word ends must both work beyond ASCII, here for ë and Ë.
        QTest::newRow("non-ASCII name") << "Zoë said hi, ZOË" << all << QStringList { "Zoë" }
                                        << "[name] said hi, [name]" << Counts { { "names", 2 } };
    }

    void redacts()
    {
        QFETCH(QString, text);
        QFETCH(VitrelVeil::Options, options);
        QFETCH(QStringList, names);
        QFETCH(QString, expected);
        // The whole map is compared, so an extra kind with a count of 0 would fail the row.
        QFETCH(Counts, counts);
        const VitrelVeil::Result result = VitrelVeil::redact(text, options, names);
        QCOMPARE(result.text, expected);
        QCOMPARE(result.counts, counts);
        int total = 0;
        for (const auto& [key, count] : counts)
            total += count;
        QCOMPARE(result.total(), total);
    }

    // A long text is redacted line by line for the rules that cannot span a line feed; every rule
    // must still find exactly what one pass of its pattern over the whole text finds.
    void longTextMatchesOnePassOverTheWhole()
    {
        // The lines probe the cuts between them: "12" and "main street" form an address across a
        // break, "555 123" and "4567" must not form a phone, and a combining mark opens a line.
        const QStringList lines { "call 555 123 4567", "4111 1111 1111 1111", "http://x.io/a,b", "ann@example.com.",
            "12", "main street", "555 123", "4567 is not a phone", "\u0301combining start", "plain words only",
            "+1 (555) 123-4567 and www.x.org" };
        QStringList many;
        while (many.join(QLatin1Char('\n')).size() < 20000)
            many += lines;
        const QString text = many.join(QLatin1Char('\n'));
        // None of these four patterns can match a line feed, so working line by line must give the
        // same matches. The address rule can, and is left out here.
        const std::pair<const char16_t*, uint32_t> patterns[] = {
            { u"\\b(?:\\d[ -]*?){13,19}\\b", 0 },
            { u"\\b[A-Z0-9._%+-]+@[A-Z0-9.-]+\\.[A-Z]{2,}\\b", UREGEX_CASE_INSENSITIVE },
            { u"\\b(?:https?://|www\\.)[^\\s<>\"']+", UREGEX_CASE_INSENSITIVE },
            { u"(?:\\+?\\d{1,3}[ .-]?)?(?:\\(\\d{3}\\)|\\d{3})[ .-]?\\d{3}[ .-]?\\d{4}\\b", 0 },
        };
        // Patterns, fields and tokens are matched by index; a new rule needs an entry in all three
        // and a higher loop limit.
        bool VitrelVeil::Options::*const fields[] = { &VitrelVeil::Options::creditCards, &VitrelVeil::Options::emails,
            &VitrelVeil::Options::urls, &VitrelVeil::Options::phones };
        const char16_t* tokens[] = { u"[card]", u"[email]", u"[link]", u"[phone]" };
        for (int i = 0; i < 4; ++i) {
            UErrorCode status = U_ZERO_ERROR;
            UParseError error;
            // The caller owns the pattern and the matcher that ICU returns, hence the smart
            // pointers.
            std::unique_ptr<icu::RegexPattern> pattern(
                icu::RegexPattern::compile(icu::UnicodeString(patterns[i].first), patterns[i].second, error, status));
            QVERIFY(U_SUCCESS(status));
            const icu::UnicodeString input(reinterpret_cast<const UChar*>(text.utf16()), int32_t(text.size()));
            // The matcher refers to the pattern and the input without copying them, so both are
            // declared before it and outlive it.
            std::unique_ptr<icu::RegexMatcher> matcher(pattern->matcher(input, status));
            int expectedCount = 0;
            while (matcher->find(status))
                ++expectedCount;
            // replaceAll() starts again from the beginning, so the counting loop above does not
            // affect it.
            const icu::UnicodeString replaced = matcher->replaceAll(icu::UnicodeString(tokens[i]), status);
            // The length is passed because the buffer need not end in a null character.
            const QString expected(reinterpret_cast<const QChar*>(replaced.getBuffer()), replaced.length());

            // With a single rule on, no other replacement alters the text, and total() is that
            // rule's own count.
            const VitrelVeil::Result result = VitrelVeil::redact(text, only(fields[i]), {});
            QCOMPARE(result.text, expected);
            QCOMPARE(result.total(), expectedCount);
        }
        // With every rule on, the long text reads like its lines redacted one by one, except the
        // address rule, which can span lines ("12" / "main street").
        const VitrelVeil::Result all = VitrelVeil::redact(text, VitrelVeil::Options::everything(), {});
        QVERIFY(all.text.contains(QLatin1String("[address]")));
        // Each repeat of the block holds the pair, so one missed address would leave "main street"
        // behind.
        QVERIFY(!all.text.contains(QLatin1String("main street")));
    }

    void presets()
    {
        QCOMPARE(VitrelVeil::Options::off(), VitrelVeil::Options());
        const VitrelVeil::Options all = VitrelVeil::Options::everything();
        // Flags are named one by one; a new one has to be added here to be covered.
        QVERIFY(all.emails && all.phones && all.urls && all.creditCards && all.addresses && all.namesInText);
        QVERIFY(!(all == VitrelVeil::Options::off()));
    }
};

// Q_OBJECT in a .cpp file needs the generated .moc included after the class.
QV_TEST_CLASS(VitrelVeilTest)
#include "VitrelVeilTest.moc"
