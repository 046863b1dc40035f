/*
 * Tests how a preliminary report is read from JSON and when it holds enough to be shown. Text goes
 * through QuorvelAPI::parseJson and PreReport::fromJson, and a decoding error becomes an empty
 * optional, so a test can tell unreadable input from a readable report that is not renderable.
 * Absent figures are tolerated, while figures of the wrong type make the whole report unreadable.
 */
#include "TestRegistry.h"

#include "core/api/PreReport.h"
#include "core/api/QuorvelAPI.h"

#include <QTest>

using namespace qv;

class PreReportTest : public QObject
{
    Q_OBJECT

private:
    // Stands outside the slots section so that QTest does not run it as a test. Just
    // JsonDecodeError is turned into nullopt; another exception would escape and fail the test.
    static std::optional<PreReport> read(const QByteArray& json)
    {
        try {
            return PreReport::fromJson(QuorvelAPI::parseJson(json));
        } catch (const JsonDecodeError&) {
            return std::nullopt;
        }
    }

private Q_SLOTS:
    void readsEveryFigure()
    {
        // The counterparty has a single figure and "extra" is an unknown key; neither stops the
        // reading. Whole numbers such as 48 are also accepted for fields held as double.
        const auto report = read(R"({"messageCount":120,"dateRange":{"firstTs":1.5,"lastTs":9,"days":30},
            "participants":{"OWNER":{"messages":70,"shareOfMessages":0.58,"initiations":4,"medianReplyMinutes":12.5,
            "questions":9,"questionRate":0.1},"COUNTERPARTY":{"messages":50}},
            "longestSilence":{"hours":48,"startTs":1,"endTs":2},"note":"Early figures.","extra":true})");
        // QVERIFY leaves the test on failure, so the dereferences below are not reached with an
        // empty optional.
        QVERIFY(report.has_value());
        QCOMPARE(report->messageCount, std::optional<qint64>(120));
        QCOMPARE(report->dateRange->days, std::optional<qint64>(30));
        QCOMPARE(report->owner()->medianReplyMinutes, std::optional<double>(12.5));
        QCOMPARE(report->counterparty()->messages, std::optional<qint64>(50));
        QCOMPARE(report->longestSilence->hours, std::optional<double>(48));
        QCOMPARE(report->note, std::optional<QString>("Early figures."));
        QVERIFY(report->isRenderable());
    }

    void readingRules_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("readable");
        QTest::addColumn<bool>("renderable");
        QTest::newRow("empty object") << QByteArray("{}") << true << false;
        // Rendering needs a message count above 0 as well as an owner: here the owner exists but
        // the count is 0.
        QTest::newRow("count 0") << QByteArray(R"({"messageCount":0,"participants":{"OWNER":{}}})") << true << false;
        QTest::newRow("no count") << QByteArray(R"({"participants":{"OWNER":{}}})") << true << false;
        QTest::newRow("only a counterparty")
            << QByteArray(R"({"messageCount":3,"participants":{"COUNTERPARTY":{}}})") << true << false;
        QTest::newRow("only an owner") << QByteArray(R"({"messageCount":3,"participants":{"OWNER":{}}})") << true
                                       << true;
        QTest::newRow("keys are case-sensitive")
            << QByteArray(R"({"messageCount":3,"participants":{"owner":{}}})") << true << false;
        // A null date range reads like an absent one, whereas a null participant further down
        // makes the report unreadable.
        QTest::newRow("date range null") << QByteArray(
            R"({"messageCount":3,"dateRange":null,"participants":{"OWNER":{}}})")
                                         << true << true;
        QTest::newRow("count as text") << QByteArray(R"({"messageCount":"3"})") << false << false;
        QTest::newRow("fractional days") << QByteArray(R"({"dateRange":{"days":1.5}})") << false << false;
        QTest::newRow("null participant") << QByteArray(R"({"participants":{"OWNER":null}})") << false << false;
        QTest::newRow("participants as a list") << QByteArray(R"({"participants":[]})") << false << false;
        QTest::newRow("not an object") << QByteArray("[1]") << false << false;
    }

    void readingRules()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, readable);
        QFETCH(bool, renderable);
        const auto report = read(json);
        QCOMPARE(report.has_value(), readable);
        // Rows that cannot be read have no report to ask, so their renderable column is not
        // checked.
        if (report)
            QCOMPARE(report->isRenderable(), renderable);
    }

    void ownerWithoutCounterparty()
    {
        const auto report = read(R"({"messageCount":3,"participants":{"OWNER":{"messages":3}}})");
        QVERIFY(report->owner().has_value());
        QVERIFY(!report->counterparty().has_value());
    }
};

QV_TEST_CLASS(PreReportTest)
#include "PreReportTest.moc"
