/*
 * Checks which address BundleInfo uses for the API: an override if it passes the rule, otherwise
 * the built-in one. The rule is tested on plain text first, then through the environment variable.
 */
#include "TestRegistry.h"

#include "core/util/BundleInfo.h"

#include <QTest>

using namespace qv;

class BundleInfoTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The accepted rows have an http or https scheme and a host. "42" and "api/v1" parse as
    // relative addresses without a scheme, and a space makes the host invalid.
    void overrideRule_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("https address") << "https://api.example.org/" << true;
        QTest::newRow("http on loopback with port") << "http://127.0.0.1:8080/" << true;
        QTest::newRow("address with a path") << "https://example.org/api/v2" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("only spaces") << "   " << false;
        QTest::newRow("a number") << "42" << false;
        QTest::newRow("relative path") << "api/v1" << false;
        QTest::newRow("other scheme") << "ftp://example.org/" << false;
        QTest::newRow("file address") << "file:///etc/passwd" << false;
        QTest::newRow("scheme without host") << "https://" << false;
        QTest::newRow("space inside host") << "https://exa mple.org/" << false;
    }

    void overrideRule()
    {
        QFETCH(QString, value);
        QFETCH(bool, accepted);
        const QUrl base = BundleInfo::apiBaseUrlFrom(value);
        // An accepted address comes back unchanged, with or without a final slash. A refused one
        // gives the built-in address, not an empty one.
        QCOMPARE(base, accepted ? QUrl(value) : BundleInfo::builtInApiBaseUrl());
    }

    void environmentOverridesTheBuiltInAddress()
    {
        // The variable belongs to the whole process. The changed results show that it is read anew
        // after each change, and removing it brings back the built-in address.
        qputenv(BundleInfo::kApiBaseUrlVariable, "http://127.0.0.1:9/");
        QCOMPARE(BundleInfo::apiBaseUrl(), QUrl(QStringLiteral("http://127.0.0.1:9/")));
        qputenv(BundleInfo::kApiBaseUrlVariable, "not an address");
        QCOMPARE(BundleInfo::apiBaseUrl(), BundleInfo::builtInApiBaseUrl());
        qunsetenv(BundleInfo::kApiBaseUrlVariable);
        QCOMPARE(BundleInfo::apiBaseUrl(), BundleInfo::builtInApiBaseUrl());
    }

    void buildValuesAreFilledIn()
    {
        QVERIFY(BundleInfo::builtInApiBaseUrl().isValid());
        QVERIFY(!BundleInfo::version().isEmpty());
        QVERIFY(!BundleInfo::buildNumber().isEmpty());
    }
};

QV_TEST_CLASS(BundleInfoTest)
#include "BundleInfoTest.moc"
