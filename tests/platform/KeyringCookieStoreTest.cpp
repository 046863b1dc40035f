#include "RunTask.h"
#include "TestRegistry.h"

#include "platform/KeyringCookieStore.h"

#include <QTest>

using namespace qv;
using namespace qv::test;

// Where no keyring answers (as on a build machine), the store keeps nothing and says nothing.
class KeyringCookieStoreTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void withoutAKeyringNothingIsKeptAndNothingFails()
    {
        if (!qEnvironmentVariableIsEmpty("QV_TEST_KEYRING"))
            QSKIP("A keyring is present; this checks the fallback.");
        KeyringCookieStore store(QStringLiteral("Quorvel tests"));
        runTask(store.save("sid=abc; expires=Fri, 01 Jan 2100 00:00:00 GMT; domain=example.org; path=/"));
        QCOMPARE(runTask(store.load()), QByteArray());
        runTask(store.save(QByteArray()));
    }
};

QV_TEST_CLASS(KeyringCookieStoreTest)
#include "KeyringCookieStoreTest.moc"
