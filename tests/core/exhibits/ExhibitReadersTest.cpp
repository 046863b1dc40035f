/*
 * Pins how the ExhibitReaders helpers pick a member out of a JSON object and turn JSON values into
 * numbers or text. The key reader tests compare the member they get back with a fixture, mostly
 * through chosen, which names it by its key. The conversion tests are table driven: a slot ending
 * in _data fills the rows, and Qt Test runs the slot of the same name once per row. Many rows hold
 * JSON source text; values that JSON can't spell, such as NaN, are built with the JSONValue
 * factories.
 */
#include "JsonFixtures.h"
#include "SeriesFixtures.h"
#include "TestRegistry.h"

#include "core/exhibits/ExhibitReaders.h"

#include <QTest>

using namespace qv;
using namespace qv::ExhibitReaders;
using namespace qv::test;

class ExhibitReadersTest : public QObject
{
    Q_OBJECT

    // The member a key reader chose, as the key it came from: every member of the fixture is unique.
    static QString chosen(const JSONValue& object, const std::optional<JSONValue>& member)
    {
        // A miss gets its own word, so it can't be confused with the "?" below, which marks a
        // value the fixture doesn't hold.
        if (!member)
            return QStringLiteral("absent");
        for (const auto& [key, value] : object.members()) {
            // The kind is compared as well, so empty values of different kinds, such as "" and
            // null, stay apart however equality treats them.
            if (value == *member && value.kind() == member->kind())
                return key;
        }
        return QStringLiteral("?");
    }

private Q_SLOTS:
    void keyReadersChooseByTheirOwnRule()
    {
        // Keys a to f hold an empty, zero, false or null value of six JSON kinds. Key g is blank
        // but not empty, which is a different case for either.
        const JSONValue object = json(R"({"a": "", "b": 0, "c": false, "d": null, "e": [], "f": {}, "g": " "})");
        // The first four are passed over as falsy, but an empty list is truthy, as in JavaScript.
        QCOMPARE(chosen(object, either(object, { u"a", u"b", u"c", u"d", u"e" })), QStringLiteral("e"));
        QCOMPARE(chosen(object, either(object, { u"g", u"e" })), QStringLiteral("g"));
        // Here only null is passed over, so the empty text wins where either would have skipped
        // it.
        QCOMPARE(chosen(object, coalesce(object, { u"d", u"a" })), QStringLiteral("a"));
        QCOMPARE(chosen(object, coalesce(object, { u"d", u"missing" })), QStringLiteral("absent"));
        // A member that is present but null is still returned; only a missing key gives no value.
        QVERIFY(exact(object, u"d")->isNull());
        QVERIFY(!exact(object, u"missing"));
        QCOMPARE(chosen(object, firstObjectOf(object, { u"e" })), QStringLiteral("absent"));
        // A text and a list are skipped for their kind, and the object is taken even though it is
        // empty.
        QCOMPARE(chosen(object, firstObjectOf(object, { u"a", u"e", u"f" })), QStringLiteral("f"));
        // Keys are never respelled.
        QVERIFY(!exact(json(R"({"fooBar": 1})"), u"foo_bar"));
    }

    void eitherPassesOverNaNButTakesTextZero()
    {
        const JSONValue object
            = JSONValue::fromObject({ { "n", JSONValue::fromNumber(kNaN) }, { "t", JSONValue::fromString("0") } });
        // NaN is falsy and passed over. The text "0" is not empty, so it is truthy, unlike the
        // number 0.
        QCOMPARE(either(object, { u"n", u"t" })->rawString(), QStringLiteral("0"));
        QVERIFY(isTruthy(JSONValue::fromNumber(kInf)));
    }

    void keyReadersMissOnNonObjects()
    {
        for (const JSONValue& value : { json("[1, 2]"), json(R"("text")"), json("null") }) {
            QVERIFY(!exact(value, u"a"));
            QVERIFY(!either(value, { u"a" }));
            QVERIFY(!coalesce(value, { u"a" }));
            QVERIFY(!firstObjectOf(value, { u"a" }));
        }
    }

    void finite_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<Opt>("expected");
        // The column holds JSON source, so a text needs its own quotes, and the \n in the raw
        // string is an escape that the JSON parser turns into a line break.
        QTest::newRow("text with blanks and line break") << R"(" 3.5\n")" << Opt(3.5);
        // The value is too large for a double, and the result is a miss instead of infinity.
        QTest::newRow("overflowing text") << R"("1e400")" << Opt();
        QTest::newRow("unit suffix") << R"("12px")" << Opt();
        QTest::newRow("blank text") << R"("  ")" << Opt();
        // A boolean is no number here, though jsNumber reads true as 1.
        QTest::newRow("true") << "true" << Opt();
        QTest::newRow("number") << "7" << Opt(7);
        QTest::newRow("text nan") << R"("nan")" << Opt();
        QTest::newRow("hexadecimal text") << R"("0x10")" << Opt(16);
        QTest::newRow("comma decimal") << R"("2,5")" << Opt();
        QTest::newRow("null") << "null" << Opt();
        QTest::newRow("list") << "[1]" << Opt();
    }

    void finite()
    {
        QFETCH(QString, value);
        QFETCH(Opt, expected);
        // The qualification is needed: inside the class the plain name finds this slot and not the
        // reader.
        QCOMPARE(ExhibitReaders::finite(json(value.toUtf8().constData())), expected);
    }

    void jsNumber_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<double>("expected");
        QTest::newRow("empty text") << R"("")" << 0.0;
        QTest::newRow("text of spaces") << R"("   ")" << 0.0;
        QTest::newRow("unit suffix") << R"("12px")" << kNaN;
        QTest::newRow("text infinity") << R"(" inf ")" << kInf;
        // A list with one element counts as that element, at any depth tried here: [[3]] gives 3.
        // An empty list gives 0, and two elements give NaN.
        QTest::newRow("one number") << "[5]" << 5.0;
        QTest::newRow("one text") << R"(["7"])" << 7.0;
        QTest::newRow("empty list") << "[]" << 0.0;
        QTest::newRow("two elements") << "[1, 2]" << kNaN;
        QTest::newRow("object") << "{}" << kNaN;
        QTest::newRow("null") << "null" << 0.0;
        QTest::newRow("false") << "false" << 0.0;
        QTest::newRow("true") << "true" << 1.0;
        QTest::newRow("nested single") << "[[3]]" << 3.0;
    }

    void jsNumber()
    {
        QFETCH(QString, value);
        QFETCH(double, expected);
        const double got = ExhibitReaders::jsNumber(json(value.toUtf8().constData()));
        // NaN is unequal to itself, so it needs its own check; infinity compares with == like
        // other numbers.
        QVERIFY2(std::isnan(expected) ? std::isnan(got) : got == expected, qPrintable(QString::number(got)));
    }

    // An absent value differs from null, which reads as 0 in the table above.
    void jsNumberOfAbsentIsNaN() { QVERIFY(std::isnan(ExhibitReaders::jsNumber(std::nullopt))); }

    void jsString_data()
    {
        QTest::addColumn<JSONValue>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("whole number") << JSONValue::fromNumber(3.0) << "3";
        QTest::newRow("negative whole") << JSONValue::fromNumber(-12.0) << "-12";
        // The sign of zero is lost.
        QTest::newRow("negative zero") << JSONValue::fromNumber(-0.0) << "0";
        QTest::newRow("fraction") << JSONValue::fromNumber(2.5) << "2.5";
        QTest::newRow("negative fraction") << JSONValue::fromNumber(-0.25) << "-0.25";
        QTest::newRow("just below 1e15") << JSONValue::fromNumber(999999999999999.0) << "999999999999999";
        // Whole numbers are written out in full up to the row above; from 1e15 on the exponent
        // form takes over.
        QTest::newRow("1e15 in shortest form") << JSONValue::fromNumber(1e15) << "1e+15";
        QTest::newRow("tenth") << JSONValue::fromNumber(0.1) << "0.1";
        QTest::newRow("NaN") << JSONValue::fromNumber(kNaN) << "nan";
        QTest::newRow("huge") << JSONValue::fromNumber(1e300) << "1e+300";
        QTest::newRow("text trimmed") << JSONValue::fromString("  a b  ") << "a b";
        QTest::newRow("true") << JSONValue::fromBool(true) << "true";
        // Null, lists and objects give empty text, not the word or bracket text JavaScript would
        // give.
        QTest::newRow("null") << JSONValue() << "";
        QTest::newRow("list") << json("[1]") << "";
        QTest::newRow("object") << json(R"({"a": 1})") << "";
    }

    void jsString()
    {
        QFETCH(JSONValue, value);
        QFETCH(QString, expected);
        QCOMPARE(ExhibitReaders::jsString(value), expected);
    }

    void cleanTextFoldsWhiteSpace()
    {
        QCOMPARE(cleanText(JSONValue::fromString("  a \n\t b  c ")), QStringLiteral("a b c"));
        // The no-break space and the em space count as white space too, and the two in a row fold
        // into one plain space.
        QCOMPARE(cleanText(JSONValue::fromString(QString::fromUtf16(u"a\u00a0\u2003b"))), QStringLiteral("a b"));
        QCOMPARE(cleanText(json("[]")), QString());
    }

    void nonNullDropsOnlyNull()
    {
        QVERIFY(!nonNull(JSONValue()));
        QVERIFY(nonNull(JSONValue::fromBool(false)));
        QVERIFY(nonNull(JSONValue::fromString("")));
    }
};

// The moc output is included below the class because Q_OBJECT stands in a source file, and the
// generated code needs the full class definition before it.
QV_TEST_CLASS(ExhibitReadersTest)
#include "ExhibitReadersTest.moc"
