/*
 * Tests desktop notifications and the launcher badge against a private D-Bus daemon started for
 * this class, so the user's real desktop is not involved. A connection named "server" plays the
 * desktop and one named "client" belongs to the backend. Calls travel from the backend over the
 * bus to a fake service that records them, and clicks travel back as signals sent by the test.
 * Both directions are asynchronous, so results are awaited with QTRY macros. The last test needs
 * no bus at all.
 */
#include "TestRegistry.h"

#include "platform/DesktopNotificationBackend.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

using namespace qv;

namespace {

// A notification service of our own on a private bus, recording what it is asked to show.
class FakeNotificationServer : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    struct Call
    {
        uint replacesId;
        QString summary;
        QString body;
        QStringList actions;
        QVariantMap hints;
    };
    QList<Call> calls;
    // Incremented before use, so the first new notification of each fake gets id 41, the number
    // the tests expect.
    uint nextId = 40;

public Q_SLOTS:
    uint Notify(const QString&, uint replacesId, const QString&, const QString& summary, const QString& body,
        const QStringList& actions, const QVariantMap& hints, int)
    {
        calls.append({replacesId, summary, body, actions, hints});
        // A replacement keeps the id it was given; a replacesId of 0 means a new notification and
        // draws the next id.
        return replacesId != 0 ? replacesId : ++nextId;
    }

public:
    QList<uint> closed;

public Q_SLOTS:
    void CloseNotification(uint id) { closed.append(id); }
};

// Stands in for a desktop launcher and records the badge updates broadcast on the bus, in order of
// arrival.
class LauncherListener : public QObject
{
    Q_OBJECT

public:
    QList<QPair<QString, QVariantMap>> updates;

public Q_SLOTS:
    void update(const QString& uri, const QVariantMap& properties) { updates.append({uri, properties}); }
};

} // namespace

class DesktopNotificationBackendTest : public QObject
{
    Q_OBJECT

    QProcess daemon;
    // Where the private daemon listens; filled in initTestCase and needed by connect before any
    // test can reach the bus.
    QString address;

    // Hides QObject::connect inside this class. QtDBus hands back the existing connection when the
    // name is already open, so tests that use the same name share one connection.
    QDBusConnection connect(const QString& name) { return QDBusConnection::connectToBus(address, name); }

private Q_SLOTS:
    void initTestCase()
    {
        const QString program = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        // Skipping in initTestCase skips every test in the class, including the one that needs no
        // bus.
        if (program.isEmpty())
            QSKIP("dbus-daemon is not installed");
        // With --nofork the daemon stays our direct child, so terminate reaches it, and
        // --print-address writes the address to the output read below.
        daemon.start(
            program, {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address")});
        QVERIFY(daemon.waitForStarted(test::stateTimeoutMs));
        QVERIFY(daemon.waitForReadyRead(test::stateTimeoutMs));
        // The address arrives as one line; trimming removes the line end, which would not belong
        // in an address.
        address = QString::fromUtf8(daemon.readLine()).trimmed();
        QVERIFY(!address.isEmpty());
    }

    void cleanupTestCase()
    {
        // QtDBus keeps named connections open until they are dropped by name, so this happens
        // while the daemon is still running.
        QDBusConnection::disconnectFromBus(QStringLiteral("server"));
        QDBusConnection::disconnectFromBus(QStringLiteral("client"));
        daemon.terminate();
        daemon.waitForFinished();
    }

    void deliversReplacesAndReportsClicks()
    {
        QDBusConnection server = connect(QStringLiteral("server"));
        QDBusConnection client = connect(QStringLiteral("client"));
        QVERIFY(server.isConnected() && client.isConnected());
        FakeNotificationServer fake;
        // Exporting all slots makes Notify and CloseNotification callable under the interface name
        // given in the class info.
        QVERIFY(server.registerObject(
            QStringLiteral("/org/freedesktop/Notifications"), &fake, QDBusConnection::ExportAllSlots));
        // The name is claimed after the object is in place, so a caller that finds the service
        // also finds the object.
        QVERIFY(server.registerService(QStringLiteral("org.freedesktop.Notifications")));

        DesktopNotificationBackend backend(client, QStringLiteral("quorvel"));
        QVERIFY(backend.deliver({QStringLiteral("qv.read.j1"), QStringLiteral("One question before your read runs"),
            QStringLiteral("Sam: confirm who is who and the analysis carries on."), QStringLiteral("j1")}));
        QTRY_COMPARE(fake.calls.size(), 1);
        // The second notification replaces the first only once the reply with its id has arrived.
        QTRY_VERIFY(backend.findChildren<QDBusPendingCallWatcher*>().isEmpty());
        QVERIFY(backend.deliver({QStringLiteral("qv.read.j1"), QStringLiteral("Your read is ready"),
            QStringLiteral("Sam — open it when you have a quiet minute."), QStringLiteral("j1")}));
        QTRY_COMPARE(fake.calls.size(), 2);

        // Nothing had been shown before for this read, so there was no id to replace.
        QCOMPARE(fake.calls[0].replacesId, 0u);
        QCOMPARE(fake.calls[0].summary, QStringLiteral("One question before your read runs"));
        // The notification specification uses the key "default" for a click on the notification
        // itself.
        QCOMPARE(fake.calls[0].actions.value(0), QStringLiteral("default"));
        QCOMPARE(fake.calls[0].hints.value(QStringLiteral("desktop-entry")).toString(), QStringLiteral("quorvel"));
        // Both deliveries carry the identifier "qv.read.j1", so the second must name the id 41
        // that the fake returned for the first.
        QCOMPARE(fake.calls[1].replacesId, 41u);
        QCOMPARE(fake.calls[1].body, QStringLiteral("Sam — open it when you have a quiet minute."));

        QSignalSpy clicked(&backend, &DesktopNotificationBackend::clicked);
        // Plays the desktop's part when a user clicks: broadcasts the notification id and the
        // action key from the server connection.
        const auto invoke = [&](uint id, const QString& key) {
            QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/Notifications"),
                QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("ActionInvoked"));
            signal << id << key;
            server.send(signal);
        };
        invoke(999, QStringLiteral("default")); // someone else's notification
        invoke(41, QStringLiteral("default"));
        // Both signals leave on one connection and arrive in order. Once the click on 41 has been
        // counted, the one for 999 has already been handled, so a count of 1 with the right
        // identifier shows it was ignored.
        QTRY_COMPARE(clicked.size(), 1);
        QCOMPARE(clicked.at(0).at(0).toString(), QStringLiteral("qv.read.j1"));
    }

    void launcherCountIsAnnounced()
    {
        QDBusConnection listenerBus = connect(QStringLiteral("server"));
        LauncherListener listener;
        // An empty service and path match any sender and any object, so only the interface and
        // signal name select what is heard.
        QVERIFY(listenerBus.connect(QString(), QString(), QStringLiteral("com.canonical.Unity.LauncherEntry"),
            QStringLiteral("Update"), &listener, SLOT(update(QString, QVariantMap))));
        // The match rule goes to the bus without waiting; a call on the same connection returns only
        // after the bus has taken it, so the updates sent next cannot overtake it.
        QVERIFY(listenerBus.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.DBus")).value());
        DesktopNotificationBackend backend(connect(QStringLiteral("client")), QStringLiteral("quorvel"));
        backend.setBadgeCount(3);
        backend.setBadgeCount(0);
        // Both updates are awaited before either is inspected; they arrive in the order of the
        // calls, 3 first and then 0.
        QTRY_COMPARE(listener.updates.size(), 2);
        QCOMPARE(listener.updates[0].first, QStringLiteral("application://quorvel.desktop"));
        QCOMPARE(listener.updates[0].second.value(QStringLiteral("count")).toLongLong(), 3);
        QCOMPARE(listener.updates[0].second.value(QStringLiteral("count-visible")).toBool(), true);
        // A count of zero must hide the badge instead of showing a 0.
        QCOMPARE(listener.updates[1].second.value(QStringLiteral("count-visible")).toBool(), false);
    }

    // A withdrawn notification is closed on the desktop, also when its id was still on its way; a
    // click that crosses the withdrawal is still reported (it brings the application forward), and
    // a later notification of the same read is a new one.
    void withdrawnNotificationsAreClosed_data()
    {
        QTest::addColumn<bool>("idArrivedFirst");
        QTest::newRow("delivered") << true;
        QTest::newRow("still on its way") << false;
    }
    void withdrawnNotificationsAreClosed()
    {
        QFETCH(bool, idArrivedFirst);
        QDBusConnection server = connect(QStringLiteral("server"));
        QDBusConnection client = connect(QStringLiteral("client"));
        FakeNotificationServer fake;
        QVERIFY(server.registerObject(
            QStringLiteral("/org/freedesktop/Notifications"), &fake, QDBusConnection::ExportAllSlots));
        QVERIFY(server.registerService(QStringLiteral("org.freedesktop.Notifications")));

        DesktopNotificationBackend backend(client, QStringLiteral("quorvel"));
        const ReadNotifier::Notification ready {QStringLiteral("qv.read.j5"), QStringLiteral("Your read is ready"),
            QStringLiteral("Sam — open it when you have a quiet minute."), QStringLiteral("j5")};
        QVERIFY(backend.deliver(ready));
        // Waiting for the pending reply makes the id known before the withdrawal. The other row
        // skips this, so withdraw runs before the event loop can process the reply and the close
        // has to follow later.
        if (idArrivedFirst)
            QTRY_VERIFY(backend.findChildren<QDBusPendingCallWatcher*>().isEmpty());
        backend.withdraw(QStringLiteral("qv.read.j5"));
        // The fake is new in each row, so its first id is 41 again, and it must be closed exactly
        // once in either order.
        QTRY_COMPARE(fake.closed, QList<uint> {41u});

        QSignalSpy clicked(&backend, &DesktopNotificationBackend::clicked);
        QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/Notifications"),
            QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("ActionInvoked"));
        // Uses the id that was just closed, as a click would if it had been under way during the
        // withdrawal.
        signal << 41u << QStringLiteral("default");
        server.send(signal);
        QTRY_COMPARE(clicked.size(), 1);

        QTRY_VERIFY(backend.findChildren<QDBusPendingCallWatcher*>().isEmpty());
        QVERIFY(backend.deliver(ready));
        QTRY_COMPARE(fake.calls.size(), 2);
        // The identifier is the same as before, but the withdrawn id 41 must be forgotten, so the
        // fake is asked for a new notification.
        QCOMPARE(fake.calls[1].replacesId, 0u);
        QCOMPARE(fake.closed.size(), 1);

        // The server connection outlives this row, so the name and path are given up here for the
        // next row to register its own fake.
        server.unregisterService(QStringLiteral("org.freedesktop.Notifications"));
        server.unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));
    }

    void withoutABusNothingFails()
    {
        // No connection was ever opened under this name, so QtDBus yields a disconnected one.
        DesktopNotificationBackend backend(QDBusConnection(QStringLiteral("not-connected")));
        QVERIFY(!backend.deliver(
            {QStringLiteral("qv.read.j2"), QStringLiteral("t"), QStringLiteral("b"), QStringLiteral("j2")}));
        // There is no result to compare; the call only has to return normally without a bus.
        backend.setBadgeCount(2);
    }
};

QV_TEST_CLASS(DesktopNotificationBackendTest)
#include "DesktopNotificationBackendTest.moc"
