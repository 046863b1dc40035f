#include "TestRegistry.h"

#include "ScratchSettings.h"
#include "StandInService.h"
#include "platform/SiteUpdateBackend.h"

#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

using namespace qv;
using namespace qv::test;

class SiteUpdateBackendTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Test mode sends QStandardPaths' writable locations to separate folders, so paths resolved
    // through it stay clear of the user's own.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void readManifest_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<int>("build");
        QTest::newRow("version and build") << QByteArray(R"({"version":"0.2.0","build":12})") << true << 12;
        // The build has to be a JSON number: the text "12" is refused, not converted. In the
        // refused rows the 0 is only a filler, since the build is compared when a manifest came
        // back.
        QTest::newRow("build as text") << QByteArray(R"({"version":"0.2.0","build":"12"})") << false << 0;
        // A fraction makes the whole manifest invalid; 1.5 is not cut down to build 1.
        QTest::newRow("fractional build") << QByteArray(R"({"version":"0.2.0","build":1.5})") << false << 0;
        QTest::newRow("no version") << QByteArray(R"({"build":3})") << false << 0;
        QTest::newRow("not JSON") << QByteArray("<html>") << false << 0;
        QTest::newRow("an array") << QByteArray("[1]") << false << 0;
    }

    void readManifest()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, valid);
        QFETCH(int, build);
        const auto manifest = SiteUpdateBackend::readManifest(body);
        QCOMPARE(manifest.has_value(), valid);
        if (manifest)
            QCOMPARE(manifest->build, build);
    }

    void aNewerBuildIsOfferedAndNothingIsDownloaded()
    {
        StandInService service;
        // The build number is set far above the running one, so that this manifest counts as
        // newer.
        service.on("GET", QStringLiteral("/linux/latest.json"),
            StandInReply::json(200, R"({"version":"9.0.0","build":999999})"));
        QUrl manifest = service.baseUrl();
        manifest.setPath(QStringLiteral("/linux/latest.json"));
        SiteUpdateBackend backend(manifest);
        QString offered;
        // The second argument, the function that would act on the offer, is left uncalled: the
        // case covers what happens before the user agrees to anything.
        backend.start([&](const QString& version, std::function<void()>) { offered = version; });
        backend.checkInBackground();
        QTRY_COMPARE(offered, QStringLiteral("9.0.0"));
        // One request is the manifest itself; a download begun along with the offer would show up
        // as a second one.
        QCOMPARE(service.requests().size(), size_t(1));
        QVERIFY(backend.lastChecked().has_value());
    }

    void aUserCheckWithNothingNewSaysSo()
    {
        StandInService service;
        // Build 0 is not above the running build, so the check has to end without an offer.
        service.on(
            "GET", QStringLiteral("/linux/latest.json"), StandInReply::json(200, R"({"version":"0.0.1","build":0})"));
        QUrl manifest = service.baseUrl();
        manifest.setPath(QStringLiteral("/linux/latest.json"));
        SiteUpdateBackend backend(manifest);
        bool offered = false;
        backend.start([&](const QString&, std::function<void()>) { offered = true; });
        // The spy is attached before the check, because a signal emitted earlier would not be
        // counted.
        QSignalSpy finished(&backend, &SiteUpdateBackend::userCheckFinished);
        backend.checkByUser();
        QTRY_COMPARE(finished.count(), 1);
        QCOMPARE(finished.first().first().toString(), QStringLiteral("Quorvel is up to date."));
        // Looked at only after the check has reported its end; any sooner, a false value could
        // just mean that the reply was still on its way.
        QVERIFY(!offered);
    }

    void anInsecureSourceIsNeverAsked()
    {
        SiteUpdateBackend backend(QUrl(QStringLiteral("http://updates.example/latest.json")));
        QSignalSpy finished(&backend, &SiteUpdateBackend::userCheckFinished);
        backend.checkByUser();
        // Compared without waiting: the signal has to come from within `checkByUser` itself,
        // before the event loop could deliver any network reply.
        QCOMPARE(finished.count(), 1);
    }

    void aManifestFromElsewhereIsNeverFetched_data()
    {
        QTest::addColumn<QString>("host");
        QTest::newRow("another host") << "127.0.0.2";
        // Two services can't listen on one address and port together, so this row keeps the host
        // and changes only the port.
        QTest::newRow("another port") << "127.0.0.1";
    }

    void aManifestFromElsewhereIsNeverFetched()
    {
        QFETCH(QString, host);
        StandInService site;
        StandInService elsewhere(host);
        // The redirect's target holds a valid, newer manifest. If the redirect were followed, the
        // case would fail on a real offer and not pass by accident on a bad reply.
        elsewhere.on("GET", QStringLiteral("/linux/latest.json"),
            StandInReply::json(200, R"({"version":"9.0.0","build":999999})"));
        site.on("GET", QStringLiteral("/linux/latest.json"),
            StandInReply::redirect(302, elsewhere.url(QStringLiteral("/linux/latest.json"))));
        SiteUpdateBackend backend(site.url(QStringLiteral("/linux/latest.json")));
        bool offered = false;
        backend.start([&](const QString&, std::function<void()>) { offered = true; });
        QSignalSpy finished(&backend, &SiteUpdateBackend::userCheckFinished);
        backend.checkByUser();
        QTRY_COMPARE(finished.count(), 1);
        QCOMPARE(finished.first().first().toString(),
            QStringLiteral("Quorvel couldn't reach its update page. Check your connection and try again."));
        QVERIFY(!offered);
        // The missing offer alone would also fit a manifest that was fetched and then thrown away;
        // the empty request list shows that the other service was not contacted at all.
        QVERIFY(elsewhere.requests().empty());
    }

    void aManifestWithoutEndIsDropped()
    {
        StandInService site;
        // Shared with the reply, so that the test can read the running count of bytes while the
        // service is still sending.
        auto sent = std::make_shared<std::atomic<qint64>>(0);
        // Spaces are legal before a JSON value, so the content never turns into a syntax error
        // that could end the download early.
        site.on("GET", QStringLiteral("/linux/latest.json"), StandInReply::endless(200, QByteArray(4096, ' '), sent));
        SiteUpdateBackend backend(site.url(QStringLiteral("/linux/latest.json")));
        QSignalSpy finished(&backend, &SiteUpdateBackend::userCheckFinished);
        backend.checkByUser();
        QTRY_COMPARE(finished.count(), 1);
        QCOMPARE(finished.first().first().toString(),
            QStringLiteral("Quorvel couldn't reach its update page. Check your connection and try again."));
        // Aborted near its cap; loopback socket buffers account for the rest.
        QVERIFY2(*sent < 64 * 1024 * 1024, QByteArray::number(qint64(*sent)).constData());
    }

    void automaticSwitchReadsBack()
    {
        SiteUpdateBackend backend;
        // Both values are written and read back, so at least one of the two steps changes the
        // setting, whatever it was at first.
        backend.setAutomaticChecks(false);
        QVERIFY(!backend.automaticChecks());
        backend.setAutomaticChecks(true);
        QVERIFY(backend.automaticChecks());
    }

private:
    // A member, so that it is in place before the first case and lasts until the test object goes.
    ScratchSettings settings_;
};

QV_TEST_CLASS(SiteUpdateBackendTest)
#include "SiteUpdateBackendTest.moc"
