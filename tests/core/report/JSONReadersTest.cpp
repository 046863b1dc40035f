/*
 * Checks the low-level readers that turn text or a QJsonValue into a number, date, integer, bool,
 * string or list of strings, or into nothing. The common rule is strictness: input must match in
 * full and in type, with no trimming and no conversion between JSON types. Tables hold the
 * accepted and refused spellings, and an absent result is written as an empty string or a marker
 * so that one column can hold both outcomes. One case changes the C locale of the whole process
 * and has to put it back.
 */
#include "TestRegistry.h"

#include "core/report/JSONReaders.h"

#include <clocale>
#include <cmath>

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace qv;

namespace {

// QJsonDocument takes only an array or object at the top level, so the value is wrapped in an
// array and taken out again. Malformed text leaves an empty array, and at(0) then gives an
// undefined value instead of failing.
QJsonValue jsonValue(const QByteArray& text)
{
    return QJsonDocument::fromJson("[" + text + "]").array().at(0);
}

} // namespace

class JSONReadersTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void numericReading_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("reads");
        QTest::addColumn<double>("value");
        QTest::newRow("integer") << "42" << true << 42.0;
        QTest::newRow("signed fraction") << "-2.5" << true << -2.5;
        QTest::newRow("plus sign") << "+7" << true << 7.0;
        QTest::newRow("exponent") << "1e3" << true << 1000.0;
        // A hexadecimal float with a binary exponent: 1 times 2 to the 4th is 16.
        QTest::newRow("hexadecimal") << "0x1p4" << true << 16.0;
        QTest::newRow("infinity any case") << "INFINITY" << true << qInf();
        QTest::newRow("empty") << "" << false << 0.0;
        // Blanks on either side make the text unreadable; callers that want them ignored must trim
        // first.
        QTest::newRow("leading space") << " 1" << false << 0.0;
        QTest::newRow("leading tab") << "\t1" << false << 0.0;
        QTest::newRow("trailing space") << "1 " << false << 0.0;
        QTest::newRow("unit suffix") << "12px" << false << 0.0;
        QTest::newRow("comma decimal") << "2,5" << false << 0.0;
        // U+0663 is the Arabic-Indic digit three, a digit to Unicode but not to this reader.
        QTest::newRow("arabic digits") << "\u0663" << false << 0.0;
        // The NUL is joined in as a QChar because a plain C string would end there. A reader that
        // stopped at the NUL would wrongly return 1.
        QTest::newRow("embedded nul") << QStringLiteral("1") + QChar(0) + QStringLiteral("2") << false << 0.0;
    }

    void numericReading()
    {
        QFETCH(QString, text);
        QFETCH(bool, reads);
        QFETCH(double, value);
        const std::optional<double> result = qv::numericReading(text);
        QCOMPARE(result.has_value(), reads);
        // Rows that do not read carry 0.0 only as filler, and there is no result to dereference
        // for them.
        if (reads)
            QCOMPARE(*result, value);
    }

    void numericReadingIgnoresTheProcessLocale()
    {
        // A locale whose decimal separator is a comma, where the machine has one.
        const char* previous = setlocale(LC_NUMERIC, nullptr);
        // The text is copied because a later setlocale call may overwrite the storage the returned
        // pointer refers to.
        const QByteArray saved = previous ? QByteArray(previous) : QByteArray("C");
        // The second locale is tried only when the first cannot be set. When both fail the locale
        // has not changed, so skipping here leaves nothing to restore.
        if (!setlocale(LC_NUMERIC, "de_DE.UTF-8") && !setlocale(LC_NUMERIC, "fr_FR.UTF-8"))
            QSKIP("No locale with a decimal comma is installed.");
        const std::optional<double> point = qv::numericReading(u"2.5");
        const std::optional<double> comma = qv::numericReading(u"2,5");
        // Restored before the comparisons, because a failing QCOMPARE or QVERIFY returns from the
        // slot at once and would leave the comma locale to the cases that follow.
        setlocale(LC_NUMERIC, saved.constData());
        QCOMPARE(point, 2.5);
        QVERIFY(!comma);
    }

    // The text "nan" is a reading, not a failure. NaN is unequal to itself, so isnan is asked
    // instead of comparing values.
    void numericReadingOfNan() { QVERIFY(std::isnan(*qv::numericReading(u"nan"))); }

    void flexibleDate_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("utc");
        QTest::newRow("zulu") << "2024-05-01T12:30:00Z"
                              << "2024-05-01T12:30:00.000Z";
        QTest::newRow("fraction") << "2024-05-01T12:30:00.250Z"
                                  << "2024-05-01T12:30:00.250Z";
        // Digits beyond milliseconds are cut: .123456 becomes .123.
        QTest::newRow("long fraction") << "2024-05-01T12:30:00.123456Z"
                                       << "2024-05-01T12:30:00.123Z";
        QTest::newRow("offset") << "2024-05-01T12:30:00+02:00"
                                << "2024-05-01T10:30:00.000Z";
        // Subtracting the offset of minus one hour adds an hour, which carries 23:30 on the last
        // day of 2024 into 2025.
        QTest::newRow("negative offset") << "2024-12-31T23:30:00-01:00"
                                         << "2025-01-01T00:30:00.000Z";
        QTest::newRow("leap day") << "2024-02-29T00:00:00Z"
                                  << "2024-02-29T00:00:00.000Z";
        // From here on the empty second column means that no date may be read. A time, a "T" and a
        // zone with a colon in its offset are all required.
        QTest::newRow("bare date") << "2024-05-01"
                                   << "";
        QTest::newRow("prose") << "May 1, 2024"
                               << "";
        QTest::newRow("no zone") << "2024-05-01T12:30:00"
                                 << "";
        QTest::newRow("space separator") << "2024-05-01 12:30:00Z"
                                         << "";
        QTest::newRow("compact offset") << "2024-05-01T12:30:00+0200"
                                        << "";
        QTest::newRow("empty fraction") << "2024-05-01T12:30:00.Z"
                                        << "";
        // The pattern fits, but 2023 has no 29 February, so the calendar is checked as well as the
        // shape.
        QTest::newRow("no leap day") << "2023-02-29T00:00:00Z"
                                     << "";
        QTest::newRow("hour 24") << "2024-05-01T24:00:00Z"
                                 << "";
        QTest::newRow("trailing text") << "2024-05-01T12:30:00Zx"
                                       << "";
        QTest::newRow("empty") << ""
                               << "";
    }

    void flexibleDate()
    {
        QFETCH(QString, text);
        QFETCH(QString, utc);
        const std::optional<QDateTime> date = qv::flexibleDate(text);
        // Converting to UTC makes results from different offsets comparable; no date becomes an
        // empty string, matching the refused rows.
        QCOMPARE(date ? date->toUTC().toString(Qt::ISODateWithMs) : QString(), utc);
    }

    void readInteger_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("expected");
        QTest::newRow("integer") << QByteArray("7") << "7";
        QTest::newRow("integral double") << QByteArray("7.0") << "7";
        QTest::newRow("negative") << QByteArray("-3") << "-3";
        // This is 2^53 + 1, which a double cannot hold, so getting the same digits back shows that
        // the integer did not pass through one.
        QTest::newRow("large exact") << QByteArray("9007199254740993") << "9007199254740993";
        QTest::newRow("fraction") << QByteArray("2.5") << "<absent>";
        QTest::newRow("out of range") << QByteArray("1e300") << "<absent>";
        // One more than the largest qint64. It is refused here, whereas JSONValue::integer clamps
        // large numbers.
        QTest::newRow("2^63") << QByteArray("9223372036854775808") << "<absent>";
        QTest::newRow("text") << QByteArray("\"7\"") << "<absent>";
        QTest::newRow("bool") << QByteArray("true") << "<absent>";
        QTest::newRow("null") << QByteArray("null") << "<absent>";
    }

    void readInteger()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, expected);
        const std::optional<qint64> value = qv::readInteger(jsonValue(json));
        QCOMPARE(value ? QString::number(*value) : QStringLiteral("<absent>"), expected);
    }

    void typedReadersTakeOnlyTheirType()
    {
        QVERIFY(!readNumber(jsonValue("true")));
        QVERIFY(!readNumber(jsonValue("\"1\"")));
        QCOMPARE(readNumber(jsonValue("1.5")), 1.5);
        QVERIFY(!readBool(jsonValue("1")));
        QCOMPARE(readBool(jsonValue("false")), false);
        // An empty string is a value that was read, not an absent one; likewise the empty array
        // below gives an empty list.
        QCOMPARE(readText(jsonValue("\"\"")), QString());
        QVERIFY(!readText(jsonValue("3")));
        QCOMPARE(readTextList(jsonValue("[\"a\", \"b\"]")), (QStringList { "a", "b" }));
        // One entry that is not text loses the whole list, not just that entry.
        QVERIFY(!readTextList(jsonValue("[\"a\", 1]")));
        QVERIFY(!readTextList(jsonValue("\"a\"")));
        QCOMPARE(readTextList(jsonValue("[]")), QStringList());
    }
};

QV_TEST_CLASS(JSONReadersTest)
#include "JSONReadersTest.moc"
