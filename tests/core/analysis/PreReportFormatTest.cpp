/*
 * Checks the wording PreReportFormat gives to the figures of a PreReport: durations, percentages,
 * message shares, header texts and the list of facts. Most rows build a small JSON text, which
 * report() turns into a PreReport before the formatter under test reads it; duration() and
 * percent() take bare numbers instead. Texts that cannot be written sensibly are expected as an
 * empty optional or a missing list entry, never as a placeholder. The later tests build on the
 * earlier ones, since legends use percent() and the facts show the same duration wording.
 */
#include "TestRegistry.h"

#include "core/analysis/PreReportFormat.h"

#include <limits>

#include <QJsonDocument>
#include <QTest>

using namespace qv;

// Lets Qt's meta-type system carry the type, which is how a value travels from a table column to
// QFETCH.
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// Text that does not parse gives a null document, whose object() is empty, so a typo in a row's
// JSON reads as a report with nothing in it and not as an error.
PreReport report(const char* json)
{
    return PreReport::fromJson(QJsonDocument::fromJson(json).object());
}

// Fixed so that the expected commas, as in 12,345, do not depend on the locale of the machine
// running the tests.
const QLocale english {QLocale::English, QLocale::UnitedStates};

} // namespace

// Qt Test runs each private slot as a test, except that a slot named with the ending _data fills
// the table for its namesake, which then runs once for each row.
class PreReportFormatTest : public QObject
{
    Q_OBJECT

private slots:
    void duration_data()
    {
        QTest::addColumn<double>("minutes");
        QTest::addColumn<std::optional<QString>>("expected");
        const auto text = [](const char* t) { return std::optional<QString>(QString::fromUtf8(t)); };
        // Half a minute would round up to 1, so the "under a minute" case has to be decided on the
        // raw value before any rounding. Negative values fall into it too.
        QTest::newRow("half a minute") << 0.5 << text("under a minute");
        QTest::newRow("negative") << -5.0 << text("under a minute");
        QTest::newRow("one minute") << 1.0 << text("1 min");
        QTest::newRow("89.4 rounds down") << 89.4 << text("89 min");
        // The unit is picked before rounding: 89.5 is still below 90, so it stays in minutes and
        // reads "90 min", while 90.0 becomes 1.5 hours and reads "2 hr".
        QTest::newRow("89.5 rounds half up") << 89.5 << text("90 min");
        QTest::newRow("90 is an hour and a half, rounded up") << 90.0 << text("2 hr");
        QTest::newRow("150 minutes") << 150.0 << text("3 hr");
        // 2159 / 60 is 35.98, which rounds to 36 hours. One minute more reaches the day unit,
        // where 2160 / 1440 is 1.5 and rounds up to 2.
        QTest::newRow("just under 36 hours") << 2159.0 << text("36 hr");
        QTest::newRow("36 hours is a day and a half") << 2160.0 << text("2 days");
        QTest::newRow("a week") << 10080.0 << text("7 days");
        QTest::newRow("not a number is left out")
            << std::numeric_limits<double>::quiet_NaN() << std::optional<QString>();
        QTest::newRow("infinity is left out") << std::numeric_limits<double>::infinity() << std::optional<QString>();
        // Finite, yet far too large for a 64-bit integer even once divided into days. Converting
        // such a double to an integer is undefined in C++, so the range has to be checked first.
        QTest::newRow("beyond a 64-bit integer is left out") << 1e300 << std::optional<QString>();
    }

    void duration()
    {
        QFETCH(double, minutes);
        QFETCH(std::optional<QString>, expected);
        QCOMPARE(PreReportFormat::duration(minutes), expected);
    }

    void percent_data()
    {
        QTest::addColumn<double>("fraction");
        QTest::addColumn<std::optional<QString>>("expected");
        // 0.625 is exact in binary, so this is a true tie at 62.5. Rounding half to even would
        // give 62%.
        QTest::newRow("five eighths rounds half up") << 0.625 << std::optional<QString>("63%");
        QTest::newRow("a half") << 0.5 << std::optional<QString>("50%");
        QTest::newRow("nothing") << 0.0 << std::optional<QString>("0%");
        QTest::newRow("everything") << 1.0 << std::optional<QString>("100%");
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << std::optional<QString>();
    }

    void percent()
    {
        QFETCH(double, fraction);
        QFETCH(std::optional<QString>, expected);
        QCOMPARE(PreReportFormat::percent(fraction), expected);
    }

    void shares_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<double>("owner");
        QTest::addColumn<double>("other");
        QTest::newRow("both given") << QByteArray(
            R"({"OWNER":{"shareOfMessages":0.4},"COUNTERPARTY":{"shareOfMessages":0.6}})")
                                    << 0.4 << 0.6;
        // A missing other share is worked out as one minus the owner's, here 1 - 0.7.
        QTest::newRow("other follows from the owner")
            << QByteArray(R"({"OWNER":{"shareOfMessages":0.7},"COUNTERPARTY":{}})") << 0.7 << 0.3;
        // A given share is taken as it stands, so the two need not add up to one. The missing
        // owner share reads as 0.
        QTest::newRow("no owner share, other's own")
            << QByteArray(R"({"OWNER":{},"COUNTERPARTY":{"shareOfMessages":0.8}})") << 0.0 << 0.8;
        QTest::newRow("no share at all") << QByteArray(R"({"OWNER":{},"COUNTERPARTY":{}})") << 0.0 << 1.0;
        // 1 - 1.2 would be negative, so the derived share stops at 0. The owner's own figure is
        // passed on without a cap.
        QTest::newRow("owner above one leaves the other at zero")
            << QByteArray(R"({"OWNER":{"shareOfMessages":1.2},"COUNTERPARTY":{}})") << 1.2 << 0.0;
    }

    void shares()
    {
        QFETCH(QByteArray, json);
        QFETCH(double, owner);
        QFETCH(double, other);
        const auto shares = PreReportFormat::shares(report("{\"participants\":" + json + "}"));
        QVERIFY(shares);
        QCOMPARE(shares->owner, owner);
        // 1 - 0.7 in doubles is not exactly the literal 0.3, so a small absolute tolerance is
        // used.
        QVERIFY(qAbs(shares->other - other) < 1e-12);
        // The legend is the label, a space and the percentage, such as "Them 30%" for a share of
        // 0.3.
        QCOMPARE(PreReportFormat::legendText(QStringLiteral("Them"), shares->other),
            QStringLiteral("Them ") + *PreReportFormat::percent(other));
    }

    void noCounterpartyNoShares()
    {
        // Shares need a COUNTERPARTY entry, even an empty one as in the rows above; an owner share
        // alone is not enough.
        QCOMPARE(PreReportFormat::shares(report(R"({"participants":{"OWNER":{"shareOfMessages":1}}})")), std::nullopt);
        // Infinity has no percentage text, so the label stands alone without a trailing space.
        QCOMPARE(PreReportFormat::legendText(QStringLiteral("You"), std::numeric_limits<double>::infinity()),
            QStringLiteral("You"));
    }

    void headerTexts_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<std::optional<QString>>("days");
        QTest::addColumn<std::optional<QString>>("messages");
        // Typed as the column is, because a streamed value must match its column's type and a bare
        // std::nullopt would not.
        const std::optional<QString> none;
        QTest::newRow("grouped figures") << QByteArray(R"({"messageCount":12345,"dateRange":{"days":1204}})")
                                         << std::optional<QString>("1,204 days")
                                         << std::optional<QString>("12,345 messages");
        // A zero is treated like a missing figure, so the header never reads "0 days" or "0
        // messages".
        QTest::newRow("zero days and zero messages")
            << QByteArray(R"({"messageCount":0,"dateRange":{"days":0}})") << none << none;
        QTest::newRow("nothing given") << QByteArray("{}") << none << none;
    }

    void headerTexts()
    {
        QFETCH(QByteArray, json);
        QFETCH(std::optional<QString>, days);
        QFETCH(std::optional<QString>, messages);
        const PreReport pre = report(json);
        QCOMPARE(PreReportFormat::daysText(pre, english), days);
        QCOMPARE(PreReportFormat::messageCountText(pre, english), messages);
    }

    void facts_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QStringList>("expected");
        // 150 minutes is 2.5 hours and reads "3 hr"; 40 hours is 2400 minutes, or 1.67 days, and
        // reads "2 days". The zero questions of one side are still shown because the other side
        // has 4.
        QTest::newRow("every fact, names lower-cased")
            << QByteArray(R"({"participants":{
                   "OWNER":{"medianReplyMinutes":3,"initiations":1200,"questions":4},
                   "COUNTERPARTY":{"medianReplyMinutes":150,"initiations":3,"questions":0}},
                 "longestSilence":{"hours":40}})")
            << QStringList {"Typical reply: you 3 min, them 3 hr", "Conversations started: you 1,200, them 3",
                   "Questions asked: you 4, them 0", "Longest gap without a message: 2 days"};
        QTest::newRow("no initiations on either side")
            << QByteArray(R"({"participants":{"OWNER":{"initiations":0},"COUNTERPARTY":{"initiations":0}}})")
            << QStringList {};
        QTest::newRow("initiations on one side")
            << QByteArray(R"({"participants":{"OWNER":{"initiations":0},"COUNTERPARTY":{"initiations":3}}})")
            << QStringList {"Conversations started: you 0, them 3"};
        // The reply fact compares two people, so it needs both medians.
        QTest::newRow("one median missing")
            << QByteArray(R"({"participants":{"OWNER":{"medianReplyMinutes":3},"COUNTERPARTY":{}}})") << QStringList {};
        // The gap does not depend on the participants. One hour goes through the duration wording
        // as 60 minutes, below the switch to hours at 90.
        QTest::newRow("no counterparty, the gap still shows") << QByteArray(
            R"({"participants":{"OWNER":{"medianReplyMinutes":3,"initiations":2}},"longestSilence":{"hours":1}})")
                                                              << QStringList {"Longest gap without a message: 60 min"};
        QTest::newRow("a gap under an hour adds nothing")
            << QByteArray(R"({"longestSilence":{"hours":0.5}})") << QStringList {};
        QTest::newRow("an unwritable median leaves its fact out") << QByteArray(
            R"({"participants":{"OWNER":{"medianReplyMinutes":1e300},"COUNTERPARTY":{"medianReplyMinutes":2}}})")
                                                                  << QStringList {};
        // Each count is 2 to the power 62, so their sum is 2 to the power 63, one past the largest
        // signed 64-bit value. Testing for "both zero" by adding them would overflow.
        QTest::newRow("huge counts do not overflow") << QByteArray(
            R"({"participants":{"OWNER":{"questions":4611686018427387904},"COUNTERPARTY":{"questions":4611686018427387904}}})")
                                                     << QStringList {"Questions asked: you 4,611,686,018,427,387,904, "
                                                                     "them 4,611,686,018,427,387,904"};
    }

    void facts()
    {
        QFETCH(QByteArray, json);
        QFETCH(QStringList, expected);
        QCOMPARE(
            PreReportFormat::facts(report(json), QStringLiteral("You"), QStringLiteral("Them"), english), expected);
    }
};

QV_TEST_CLASS(PreReportFormatTest)
#include "PreReportFormatTest.moc"
