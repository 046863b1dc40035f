#include "TestRegistry.h"

#include "StandInService.h"
#include "core/api/QuorvelAPI.h"
#include "core/shell/AppAnalytics.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QTest>

using namespace qv;
using namespace qv::test;

class AppAnalyticsTest : public QObject
{
    Q_OBJECT

    StandInService service;
    // Owned here, while AppAnalytics is handed only the raw pointer, so it must be detached before
    // this is reset.
    std::unique_ptr<QuorvelAPI> api;

    // Returns the single event in the request body. A body that is not valid JSON, or that holds
    // no event or several, gives an empty object, whose name reads as an empty string and fails
    // the caller's comparison.
    QJsonObject onlyEvent(const StandInRequest& request)
    {
        const QJsonArray events
            = QJsonDocument::fromJson(request.body).object().value(QStringLiteral("events")).toArray();
        return events.size() == 1 ? events.first().toObject() : QJsonObject();
    }

private Q_SLOTS:
    void init()
    {
        // Set again before each test because aRefusedEventIsDroppedQuietly swaps in a 500 reply,
        // and the service object outlives single tests. Clearing the log lets each test count
        // requests from zero.
        service.on("POST", QStringLiteral("/analytics/cinematic"), StandInReply::json(204, {}));
        service.clearLog();
        api = std::make_unique<QuorvelAPI>(service.baseUrl());
        AppAnalytics::setClientForTesting(api.get());
    }

    void cleanup()
    {
        // A sent event's reply may still be on its way on a busy machine; the client goes only once
        // every send has ended, so none waits on a reply that is gone.
        QTRY_VERIFY_WITH_TIMEOUT(AppAnalytics::eventsInFlight() == 0, stateTimeoutMs);
        // Detach first, then destroy: the other order would leave AppAnalytics holding a pointer
        // to a deleted client.
        AppAnalytics::setClientForTesting(nullptr);
        api.reset();
    }

    // No other test in this class calls trackOpenedOnce, so the first call here can be the one
    // that sends.
    void openedIsSentOncePerProcess()
    {
        AppAnalytics::trackOpenedOnce();
        AppAnalytics::trackOpenedOnce();
        AppAnalytics::trackOpenedOnce();
        QTRY_COMPARE(service.count("POST", QStringLiteral("/analytics/cinematic")), 1);
        // The check above passes as soon as one request is logged. This pause gives a wrongly sent
        // second one time to arrive before the count is read again.
        QTest::qWait(100);
        QCOMPARE(service.count("POST", QStringLiteral("/analytics/cinematic")), 1);
        QCOMPARE(onlyEvent(service.requests().back()).value(QStringLiteral("name")).toString(),
            QStringLiteral("app_opened"));
    }

    void applicationEventCarriesFourDimensionsAndNoToken()
    {
        AppAnalytics::track(AppAnalytics::Milestone::readOpened);
        QTRY_COMPARE(service.count("POST", QStringLiteral("/analytics/cinematic")), 1);
        const StandInRequest request = service.requests("POST", QStringLiteral("/analytics/cinematic")).front();
        QVERIFY(!request.hasHeader("X-CSRF-Token"));
        QCOMPARE(request.header("Content-Type"), QByteArray("application/json"));
        // A missing header alone would not show whether a token had been fetched and left unused,
        // so the token endpoint must have had no calls either.
        QCOMPARE(service.count("GET", QStringLiteral("/csrf-token")), 0);
        const QJsonObject event = onlyEvent(request);
        QCOMPARE(event.value(QStringLiteral("name")).toString(), QStringLiteral("app_read_opened"));
        const QJsonObject dimensions = event.value(QStringLiteral("dimensions")).toObject();
        // The exact size makes an added dimension fail the test. Of the four, access is only
        // required to be non-empty, as no particular value is expected here.
        QCOMPARE(dimensions.size(), 4);
        QCOMPARE(dimensions.value(QStringLiteral("scene")).toString(), QStringLiteral("none"));
        QCOMPARE(dimensions.value(QStringLiteral("surface")).toString(), QStringLiteral("desktop"));
        QCOMPARE(dimensions.value(QStringLiteral("visual")).toString(), QStringLiteral("none"));
        QVERIFY(!dimensions.value(QStringLiteral("access")).toString().isEmpty());
    }

    void aRefusedEventIsDroppedQuietly()
    {
        // Replaces the 204 reply from init for this test, so the send ends in a server error.
        service.on("POST", QStringLiteral("/analytics/cinematic"), StandInReply::json(500, R"({"message":"down"})"));
        AppAnalytics::track(AppAnalytics::Milestone::signedIn);
        QTRY_COMPARE(service.count("POST", QStringLiteral("/analytics/cinematic")), 1);
        QTest::qWait(100);
        QCOMPARE(service.count("POST", QStringLiteral("/analytics/cinematic")), 1); // not retried
    }

    void sceneDimension_data()
    {
        QTest::addColumn<std::optional<int>>("index");
        QTest::addColumn<QString>("scene");
        // Indexes count from zero and scene names from one, so 0 gives scene_1 and 9 gives
        // scene_10. Anything outside 0 to 9, or no index, gives "none" rather than an eleventh
        // name.
        QTest::newRow("first scene") << std::optional<int>(0) << QStringLiteral("scene_1");
        QTest::newRow("tenth scene") << std::optional<int>(9) << QStringLiteral("scene_10");
        QTest::newRow("past the tenth") << std::optional<int>(10) << QStringLiteral("none");
        QTest::newRow("negative") << std::optional<int>(-1) << QStringLiteral("none");
        QTest::newRow("no index") << std::optional<int>() << QStringLiteral("none");
    }

    void sceneDimension()
    {
        QFETCH(std::optional<int>, index);
        QFETCH(QString, scene);
        QCOMPARE(AppAnalytics::sceneDimension(index), scene);
    }

    // Covers one direction per event: a known name gives its milestone, an unknown one gives
    // nullopt, and a Cinematic value gives its name.
    void eventNamesRoundTrip()
    {
        QCOMPARE(AppAnalytics::milestoneFromName(QStringLiteral("app_update_offered")),
            std::optional(AppAnalytics::Milestone::updateOffered));
        QCOMPARE(AppAnalytics::milestoneFromName(QStringLiteral("app_unknown")), std::nullopt);
        QCOMPARE(AppAnalytics::eventName(AppAnalytics::Cinematic::chartLabOpened),
            QStringLiteral("cinematic_chart_lab_opened"));
    }
};

QV_TEST_CLASS(AppAnalyticsTest)
#include "AppAnalyticsTest.moc"
