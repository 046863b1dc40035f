/*
 * Feeds small JSON bodies to the readers of the timestamp notice and the parse quality report and
 * compares what comes out. A body goes through the helper into a reader that returns an optional,
 * so a rejected body shows as an empty optional and an accepted one goes on to the derived values:
 * titles, acknowledgement, coverage. The data-driven tests get their rows from the matching _data
 * method. No test shares state with another.
 */
#include "TestRegistry.h"

#include "core/jobs/ParseQualityReport.h"
#include "core/jobs/TimestampNotice.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace qv;

namespace {

// A text that does not parse, or whose root is an array, comes out as an empty object. A mistyped
// body therefore looks like one with all its members absent, not like a parse failure.
QJsonValue json(const QByteArray& text)
{
    return QJsonDocument::fromJson(text).object();
}

} // namespace

class TimestampNoticeTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void unavailableTitles_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QStringList>("titles");
        QTest::newRow("known codes in order") << QByteArray(R"({"unavailable":["timeline","hourly"]})")
                                              << QStringList {"the timeline and Time River", "time-of-day patterns"};
        // A code without wording of its own falls back to the code with its underscores turned
        // into spaces, while reply_times has a fixed title that differs from its code.
        QTest::newRow("unknown code of three words")
            << QByteArray(R"({"unavailable":["late_night_bursts","reply_times"]})")
            << QStringList {"late night bursts", "reply speed"};
        QTest::newRow("absent list") << QByteArray("{}") << QStringList();
    }

    void unavailableTitles()
    {
        QFETCH(QByteArray, body);
        QFETCH(QStringList, titles);
        QCOMPARE(TimestampNotice::fromJson(json(body))->unavailableTitles(), titles);
    }

    void unavailableCodesAreBounded()
    {
        // The list breaks both bounds at once: 50,001 entries, the first of them 100,000
        // characters long. The reader must shorten them and still accept the notice.
        QJsonArray codes;
        codes.append(QStringLiteral("x").repeated(100'000));
        for (int i = 0; i < 50'000; ++i)
            codes.append(QStringLiteral("timeline"));
        const auto notice = TimestampNotice::fromJson(QJsonObject {{QStringLiteral("unavailable"), codes}});
        QVERIFY(notice && notice->unavailable);
        QCOMPARE(notice->unavailable->size(), TimestampNotice::maximumUnavailable);
        // The long code is cut to the limit and keeps its place at the front, so an oversized
        // entry is neither dropped nor a reason to reject the list.
        QCOMPARE(notice->unavailable->front().size(), TimestampNotice::maximumCodeLength);
        QCOMPARE(notice->unavailable->back(), QStringLiteral("timeline"));
        // Titles are not merged: nearly all the kept codes are the same "timeline", yet each still
        // yields one title.
        QCOMPARE(notice->unavailableTitles().size(), TimestampNotice::maximumUnavailable);
    }

    void acknowledgement()
    {
        QVERIFY(!TimestampNotice::fromJson(json(R"({"acknowledgedAt":""})"))->isAcknowledged());
        QVERIFY(!TimestampNotice::fromJson(json(R"({"acknowledgedAt":null})"))->isAcknowledged());
        // Any non-empty text counts as an acknowledgement; it need not be a date. Empty text and
        // null both count as none.
        QVERIFY(TimestampNotice::fromJson(json(R"({"acknowledgedAt":"x"})"))->isAcknowledged());
    }

    void strictReading_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("reads");
        QTest::newRow("all members") << QByteArray(R"({"code":"timestamps_missing","missing":3,"total":4,
            "coverage":0.25,"unavailable":["timeline"],"acknowledgedAt":null})")
                                     << true;
        // One member of the wrong type rejects the whole notice; it is not skipped while the rest
        // is kept.
        QTest::newRow("fractional count") << QByteArray(R"({"missing":3.5})") << false;
        QTest::newRow("coverage as text") << QByteArray(R"({"coverage":"0.2"})") << false;
        QTest::newRow("list with a number") << QByteArray(R"({"unavailable":["timeline",2]})") << false;
    }

    void strictReading()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, reads);
        QCOMPARE(TimestampNotice::fromJson(json(body)).has_value(), reads);
    }

    void qualityReportCoverage_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<double>("coverage");
        // Coverage is the share of messages that have a timestamp: 1 - 50/200 = 0.75. With 250
        // missing of 200 the sum would be -0.25, and the next row expects it held at 0.
        QTest::newRow("a quarter missing") << QByteArray(R"({"parsedMessages":200,"missingTimestamps":50})") << 0.75;
        QTest::newRow("more missing than parsed")
            << QByteArray(R"({"parsedMessages":200,"missingTimestamps":250})") << 0.0;
        // -1.0 stands for an empty optional. Coverage is held at 0 or above, so the marker cannot
        // be mistaken for a result. Zero parsed messages must give no value, as there is nothing
        // to divide by.
        QTest::newRow("nothing parsed") << QByteArray(R"({"parsedMessages":0,"missingTimestamps":0})") << -1.0;
        QTest::newRow("missing count absent") << QByteArray(R"({"parsedMessages":200})") << -1.0;
    }

    void qualityReportCoverage()
    {
        QFETCH(QByteArray, body);
        QFETCH(double, coverage);
        const auto report = ParseQualityReport::fromJson(json(body));
        QVERIFY(report);
        QCOMPARE(report->timestampCoverage().value_or(-1.0), coverage);
    }

    void qualityReportIsStrict()
    {
        const auto report = ParseQualityReport::fromJson(
            json(R"({"parsedMessages":5,"parseAssessment":{"level":"good","warnings":["a"]},"skippedLines":null})"));
        QVERIFY(report);
        QCOMPARE(report->parseAssessment->level, QStringLiteral("good"));
        // Strictness reaches into the nested assessment: text where a list belongs, or a list
        // where the object belongs, rejects the whole report. A null skippedLines was accepted
        // above, but a boolean is not.
        QVERIFY(!ParseQualityReport::fromJson(json(R"({"parseAssessment":{"warnings":"a"}})")));
        QVERIFY(!ParseQualityReport::fromJson(json(R"({"parseAssessment":[]})")));
        QVERIFY(!ParseQualityReport::fromJson(json(R"({"skippedLines":true})")));
    }
};

QV_TEST_CLASS(TimestampNoticeTest)
#include "TimestampNoticeTest.moc"
