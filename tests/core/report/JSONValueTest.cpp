/*
 * Covers the lenient value type laid over parsed JSON: its kinds, its notion of emptiness, lookup
 * by several spellings of a key, and readers that convert between types. Lookup is the base of the
 * rest: the readers go through a list of keys, pass over values that are empty or cannot be
 * converted, and return the first usable one. Displayed numbers follow QLocale's default, so the
 * class sets US English before its cases and the one that switches to German switches back. The
 * key table is shared by the conversion test and the lookup test, which keeps the two in step.
 */
#include "TestRegistry.h"

#include "core/report/JSONValue.h"

#include <cmath>
#include <limits>

#include <QJsonObject>
#include <QLocale>
#include <QTest>

using namespace qv;

namespace {

JSONValue json(const char* text)
{
    return JSONValue::parse(QByteArray(text));
}

// The quotes keep surrounding blanks visible and tell an empty string from an absent one.
QString describe(const std::optional<QString>& text)
{
    return text ? QStringLiteral("'%1'").arg(*text) : QStringLiteral("<absent>");
}

// Seventeen significant digits identify a double exactly, which is why the table below expects
// -7.9000000000000004 for -7.9.
QString describe(const std::optional<double>& number)
{
    return number ? QString::number(*number, 'g', 17) : QStringLiteral("<absent>");
}

} // namespace

class JSONValueTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this slot before the others. Expected texts such as "1,234" depend on this
    // locale and would differ on a machine with another default.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void buildsKindsFromParsedJson()
    {
        const JSONValue value = json(R"([true, 1, "1", null, {"k": []}])");
        QCOMPARE(value.kind(), JSONValue::Kind::Array);
        QCOMPARE(value.size(), 5);
        QCOMPARE(value.at(0).kind(), JSONValue::Kind::Bool);
        QCOMPARE(value.at(1).kind(), JSONValue::Kind::Number);
        QCOMPARE(value.at(2).kind(), JSONValue::Kind::String);
        QCOMPARE(value.at(3).kind(), JSONValue::Kind::Null);
        QCOMPARE(value.at(4).kind(), JSONValue::Kind::Object);
        QVERIFY(value.at(4).member(u"k")->isArray());
        QCOMPARE(value.at(4).member(u"k")->size(), 0);
        // An undefined QJsonValue has no kind of its own here and becomes null, as does text that
        // does not parse.
        QVERIFY(JSONValue(QJsonValue(QJsonValue::Undefined)).isNull());
        QVERIFY(json("not json").isNull());
        // A bare number is accepted at the top level, with no array or object around it.
        QCOMPARE(json("2.5").rawNumber(), 2.5);
    }

    void emptiness_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("empty");
        // Each value sits in an array and is taken out with at(0). The raw literal leaves \n and
        // \t for the JSON parser to turn into blanks.
        QTest::newRow("blank string") << R"(["  \n\t"])" << true;
        QTest::newRow("empty string") << R"([""])" << true;
        QTest::newRow("string with text") << R"([" x "])" << false;
        // Zero and false are real content; treating them as empty would make lookup skip a score
        // of 0.
        QTest::newRow("zero") << "[0]" << false;
        QTest::newRow("false") << "[false]" << false;
        QTest::newRow("empty array") << "[[]]" << true;
        QTest::newRow("empty object") << "[{}]" << true;
        QTest::newRow("null") << "[null]" << true;
        // Emptiness of an array goes by its number of entries, not by what they hold, so a single
        // null makes it non-empty.
        QTest::newRow("array with null") << "[[null]]" << false;
    }

    void emptiness()
    {
        QFETCH(QString, text);
        QFETCH(bool, empty);
        QCOMPARE(JSONValue::parse(text.toUtf8()).at(0).isEmpty(), empty);
    }

    void lookupPassesOverEmptyValuesAndTriesOtherSpelling()
    {
        // The exact key exists but holds only blanks, so lookup moves on to the camel-case
        // spelling and finds "Steady". With no other spelling to turn to, the next check gets
        // nothing.
        const JSONValue both = json(R"({"verdict_label": "  ", "verdictLabel": "Steady"})");
        QCOMPARE(both[u"verdict_label"]->rawString(), QStringLiteral("Steady"));
        QVERIFY(!json(R"({"verdict_label": ""})")[u"verdict_label"]);
        QCOMPARE(json(R"({"score": 0})")[u"score"]->rawNumber(), 0.0);
        QVERIFY(!json(R"({"score": null})")[u"score"]);
        QCOMPARE(json(R"({"summary_text": "a"})")[u"summaryText"]->rawString(), QStringLiteral("a"));
        QCOMPARE(json(R"({"summaryText": "b"})")[u"summary_text"]->rawString(), QStringLiteral("b"));
        // Subscripting something that is not an object gives nothing instead of failing.
        QVERIFY(!json(R"([1])")[u"a"]);
        QVERIFY(!JSONValue::fromString(QStringLiteral("a"))[u"a"]);
        QVERIFY(!json(R"({"a": []})").first({ u"a", u"b" }));
        // Keys compare up to canonical equivalence: "é" precomposed and decomposed.
        const JSONValue accented = JSONValue::fromObject({ { QStringLiteral("caf\u00e9"), JSONValue::fromNumber(1) } });
        QCOMPARE(accented[QStringLiteral("cafe\u0301")]->rawNumber(), 1.0);
        // member() returns what is stored, even null, where the subscript operator would pass over
        // it.
        QVERIFY(json(R"({"a": null})").member(u"a")->isNull());
    }

    void stringReader_data()
    {
        QTest::addColumn<QString>("object");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QString>("expected");
        // The array under "a" is not empty but has no text form, so the reader goes on to "b" and
        // formats its number.
        QTest::newRow("skips containers") << R"({"a": [1, 2], "b": 3})" << QStringList { "a", "b" } << "'3'";
        QTest::newRow("fraction") << R"({"a": 2.25})" << QStringList { "a" } << "'2.25'";
        QTest::newRow("bool") << R"({"a": true})" << QStringList { "a" } << "'Yes'";
        // Blanks matter when deciding whether a string is empty, but the text returned keeps them.
        QTest::newRow("untrimmed") << R"({"a": "  x "})" << QStringList { "a" } << "'  x '";
        QTest::newRow("thousands") << R"({"a": 1234})" << QStringList { "a" } << "'1,234'";
        QTest::newRow("none") << R"({"a": {"x": 1}})" << QStringList { "a", "b" } << "<absent>";
    }

    void stringReader()
    {
        QFETCH(QString, object);
        QFETCH(QStringList, keys);
        QFETCH(QString, expected);
        QCOMPARE(describe(JSONValue::parse(object.toUtf8()).string(keys)), expected);
    }

    void numberReaders_data()
    {
        QTest::addColumn<QString>("object");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("integer");
        QTest::newRow("text number") << R"({"n": "42"})" << QStringList { "n" } << "42"
                                     << "42";
        // Text goes by the same strict rule as numericReading: a blank on either side means no
        // number.
        QTest::newRow("leading blank") << R"({"n": " 42"})" << QStringList { "n" } << "<absent>"
                                       << "<absent>";
        QTest::newRow("trailing blank") << R"({"n": "42 "})" << QStringList { "n" } << "<absent>"
                                        << "<absent>";
        // A bool counts as a number here, false as 0, unlike in the strict readNumber.
        QTest::newRow("false") << R"({"n": false})" << QStringList { "n" } << "0"
                               << "0";
        // The two readers part ways here. number() accepts the infinity under "n", while integer()
        // cannot use it, goes on to "m" and cuts 7.9 to 7.
        QTest::newRow("infinite text then number") << R"({"n": "inf", "m": 7.9})" << QStringList { "n", "m" } << "inf"
                                                   << "7";
        // Truncation is toward zero, so -7.9 gives -7 and not -8.
        QTest::newRow("negative truncates") << R"({"n": -7.9})" << QStringList { "n" } << "-7.9000000000000004"
                                            << "-7";
        // "12px" is not read as 12; the search goes on to "m", where hexadecimal 0x10 is 16.
        QTest::newRow("text without number goes on")
            << R"({"n": "12px", "m": "0x10"})" << QStringList { "n", "m" } << "16"
            << "16";
        QTest::newRow("comma decimal is not a number") << R"({"n": "2,5"})" << QStringList { "n" } << "<absent>"
                                                       << "<absent>";
        // A finite number beyond the range is held at the largest qint64, 2^63 - 1, instead of
        // being dropped.
        QTest::newRow("huge clamps") << R"({"n": 1e30})" << QStringList { "n" } << "1e+30"
                                     << "9223372036854775807";
    }

    void numberReaders()
    {
        QFETCH(QString, object);
        QFETCH(QStringList, keys);
        QFETCH(QString, number);
        QFETCH(QString, integer);
        const JSONValue value = JSONValue::parse(object.toUtf8());
        QCOMPARE(describe(value.number(keys)), number);
        const std::optional<qint64> whole = value.integer(keys);
        QCOMPARE(whole ? QString::number(*whole) : QStringLiteral("<absent>"), integer);
    }

    void numbersIgnoreTheUserLocale()
    {
        // Under a German default the text "2.5" must still read as 2.5, while the number 2.5 is
        // written out as "2,5": reading ignores the locale and writing follows it.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        const std::optional<double> number = json(R"({"n": "2.5"})").number({ u"n" });
        QCOMPARE(json(R"({"n": 2.5})").string({ u"n" }), QStringLiteral("2,5"));
        // The formatting rows that run later expect English separators.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QCOMPARE(number, 2.5);
    }

    void boolValue()
    {
        // Text is not interpreted as a bool, not even "true"; numbers are, with zero as false and
        // 2 as true.
        QVERIFY(!JSONValue::fromString(QStringLiteral("true")).boolValue());
        QCOMPARE(JSONValue::fromNumber(2).boolValue(), true);
        QCOMPARE(JSONValue::fromNumber(0).boolValue(), false);
        QCOMPARE(JSONValue::fromBool(false).boolValue(), false);
    }

    void arrayAndStringsReaders()
    {
        // The empty string is skipped, the object contributes its title, the number becomes text,
        // and the object without a title adds nothing, leaving a, b and 3.
        const JSONValue tags = json(R"({"tags": ["a", "", {"title": "b"}, 3, {"x": 1}]})");
        QCOMPARE(tags.strings({ u"tags" }), (QStringList { "a", "b", "3" }));
        QCOMPARE(json(R"({"tags": "a"})").strings({ u"tags" }), QStringList());
        // The array under "tags" is not empty, but none of its entries gives text, so the reader
        // tries "labels".
        QCOMPARE(json(R"({"tags": [{}], "labels": ["c"]})").strings({ u"tags", u"labels" }), QStringList { "c" });
        QCOMPARE(json(R"({"items": []})").array({ u"items" }).size(), 0);
        // An empty array does not end the search: "items" is passed over and "rows" is returned.
        const QList<JSONValue> rows = json(R"({"items": [], "rows": [1]})").array({ u"items", u"rows" });
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.front().rawNumber(), 1.0);
    }

    void formatted_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("integer below 1e9") << 999999999.0 << "999,999,999";
        QTest::newRow("1e9 by decimal style") << 1e9 << "1,000,000,000";
        // The sign of negative zero is dropped, and so is that of -0.0004 below, which rounds to
        // zero.
        QTest::newRow("negative zero") << -0.0 << "0";
        // NaN and infinity have no digits to show and become an em dash.
        QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN() << "\u2014";
        QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << "\u2014";
        QTest::newRow("one fraction digit") << 2.5 << "2.5";
        // At most three fraction digits are kept, with rounding: 12.3456 gives 12.346.
        QTest::newRow("three fraction digits") << 12.3456 << "12.346";
        QTest::newRow("rounds to zero") << 0.0004 << "0";
        QTest::newRow("negative rounds to zero") << -0.0004 << "0";
        QTest::newRow("large integral") << 3e9 << "3,000,000,000";
        QTest::newRow("grouped fraction") << 12345.5 << "12,345.5";
    }

    void formatted()
    {
        QFETCH(double, value);
        QFETCH(QString, expected);
        QCOMPARE(JSONValue::formatted(value), expected);
    }

    void keyForms_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("snake");
        QTest::addColumn<QString>("camel");
        QTest::addColumn<QString>("human");
        QTest::newRow("camel") << "healthScore"
                               << "health_score"
                               << "healthScore"
                               << "Health score";
        // Snake form puts an underscore before each capital and lowers it, even at the start, so
        // "H" becomes "_h". Camel form leaves a key without underscores alone.
        QTest::newRow("upper camel") << "HealthScore"
                                     << "_health_score"
                                     << "HealthScore"
                                     << "Health score";
        QTest::newRow("acronym") << "ID"
                                 << "_i_d"
                                 << "ID"
                                 << "I d";
        QTest::newRow("snake") << "summary_text"
                               << "summary_text"
                               << "summaryText"
                               << "Summary text";
        QTest::newRow("empty") << ""
                               << ""
                               << ""
                               << "";
        // With no letters between the underscores there is nothing to join, so the key comes back
        // unchanged in each form.
        QTest::newRow("underscores only") << "___"
                                          << "___"
                                          << "___"
                                          << "___";
        // The snake form gains a second underscore, the one already there plus the one put before
        // "I". Camel form lowers the rest of a later piece, turning "ID" into "Id", so going to
        // camel and back does not restore the key.
        QTest::newRow("upper piece") << "user_ID"
                                     << "user__i_d"
                                     << "userId"
                                     << "User i d";
        // Camel form loses the leading underscore, so the key cannot be recovered from it.
        QTest::newRow("leading underscore") << "_private_key"
                                            << "_private_key"
                                            << "privateKey"
                                            << "Private key";
        // The first piece keeps its capital in camel form; it is not lowered to "health".
        QTest::newRow("capital first piece") << "Health_score"
                                             << "_health_score"
                                             << "HealthScore"
                                             << "Health score";
        QTest::newRow("two letters") << "aB"
                                     << "a_b"
                                     << "aB"
                                     << "A b";
        // The underscore that snake form adds after the hyphen must not become a space in the
        // readable form, so the result is "Follow-up" and not "Follow- up".
        QTest::newRow("hyphen restored") << "follow-Up"
                                         << "follow-_up"
                                         << "follow-Up"
                                         << "Follow-up";
        // A run of capitals is split letter by letter; acronyms are not recognised.
        QTest::newRow("shouting") << "HTTPCode"
                                  << "_h_t_t_p_code"
                                  << "HTTPCode"
                                  << "H t t p code";
        QTest::newRow("units") << "response_latency_ms"
                               << "response_latency_ms"
                               << "responseLatencyMs"
                               << "Response latency ms";
    }

    void keyForms()
    {
        QFETCH(QString, key);
        QFETCH(QString, snake);
        QFETCH(QString, camel);
        QFETCH(QString, human);
        QCOMPARE(JSONValue::snakeCased(key), snake);
        QCOMPARE(JSONValue::camelCased(key), camel);
        QCOMPARE(JSONValue::humanize(key), human);
    }

    // The lookup finds a member stored under either other form of the key asked for, and only there.
    void lookupFindsEachForm_data()
    {
        // Reuses the columns and rows of the conversion test, so a key form added there is also
        // looked up here. The readable form is filled in but not fetched by this test.
        keyForms_data();
        // Capitals outside ASCII are lowered and split off too, so "Ä" is stored as "_ä" and must
        // still be found.
        QTest::newRow("capital outside ASCII") << QStringLiteral("stufeÄnderung") << QStringLiteral("stufe_änderung")
                                               << QStringLiteral("stufeÄnderung") << QString();
    }

    void lookupFindsEachForm()
    {
        QFETCH(QString, key);
        QFETCH(QString, snake);
        QFETCH(QString, camel);
        // Each pass stores a single member under one of the forms and asks for it by the key, so a
        // hit cannot come from another spelling being present as well.
        for (const QString& stored : {key, snake, camel}) {
            const JSONValue value(QJsonObject {{stored, QStringLiteral("found")}});
            // A miss turns into an empty string and so shows up as a failed comparison, without
            // dereferencing an absent value.
            QCOMPARE(value[key] ? value[key]->rawString() : QString(), QStringLiteral("found"));
            QVERIFY(!value[u"missing_key"]);
        }
        QVERIFY(!JSONValue(QJsonObject())[key]);
    }

    void equality()
    {
        // Equality follows floating-point rules: NaN differs even from itself, and the two zeros
        // further down are equal.
        const JSONValue nan = JSONValue::fromNumber(std::numeric_limits<double>::quiet_NaN());
        QVERIFY(!(nan == nan));
        QVERIFY(json(R"({"a": 1})") == json(R"({"a": 1.0})"));
        QVERIFY(!(json("[1, 2]") == json("[2, 1]")));
        QVERIFY(JSONValue::fromNumber(0.0) == JSONValue::fromNumber(-0.0));
        // The kind is compared as well, so 1 and true differ although the readers convert between
        // them.
        QVERIFY(!(JSONValue::fromNumber(1) == JSONValue::fromBool(true)));
        QVERIFY(JSONValue() == JSONValue());
        // Strings compare by canonical equivalence, as lookup does for keys: a precomposed "é"
        // equals "e" followed by a combining accent.
        QVERIFY(
            JSONValue::fromString(QStringLiteral("caf\u00e9")) == JSONValue::fromString(QStringLiteral("cafe\u0301")));
    }

    void intValueRefusesNonFinite()
    {
        // The text "nan" does read as a number, but it has no integer value, so the result is
        // absent and not 0.
        QVERIFY(!JSONValue::fromString(QStringLiteral("nan")).intValue());
        QCOMPARE(JSONValue::fromString(QStringLiteral("-3.99")).intValue(), -3);
        QVERIFY(!json("[[]]").at(0).intValue());
    }
};

QV_TEST_CLASS(JSONValueTest)
#include "JSONValueTest.moc"
