/*
 * Posts notifications, launcher counts and close requests on the session bus, and keeps two maps,
 * identifier to id and id to identifier, to match what comes back. The maps are filled only when
 * the reply to a delivery brings its id; until then a withdrawal can only be noted by delivery
 * number, which the reply handler compares. Clicks and closings arrive as bus signals and are
 * looked up by id. Without a bus connection the bus methods do nothing, and a delivery reports
 * false.
 */
#include "platform/DesktopNotificationBackend.h"

#include <QApplication>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QWidget>

namespace qv {

namespace {
const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
// The notification protocol reserves this key for a click on the notification itself rather than
// on one of its buttons.
const QString kDefaultAction = QStringLiteral("default");

// Prefers the active window, then the first visible top-level one; null when everything is hidden,
// so callers must check.
QWidget* mainWindowOfApplication()
{
    if (QWidget* active = QApplication::activeWindow())
        return active;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->isVisible() && widget->isWindow())
            return widget;
    return nullptr;
}
} // namespace

DesktopNotificationBackend::DesktopNotificationBackend(QDBusConnection bus, QString desktopId, QObject* parent)
    : QObject(parent)
    , m_bus(std::move(bus))
    , m_desktopId(std::move(desktopId))
{
    if (!m_bus.isConnected())
        return;
    // An empty service name accepts the signal from any sender, so ids that aren't ours reach the
    // slots and are filtered there.
    m_bus.connect(
        QString(), kPath, kInterface, QStringLiteral("ActionInvoked"), this, SLOT(onActionInvoked(uint, QString)));
    m_bus.connect(QString(), kPath, kInterface, QStringLiteral("NotificationClosed"), this, SLOT(onClosed(uint, uint)));
}

bool DesktopNotificationBackend::isApplicationActive() const
{
    return QGuiApplication::applicationState() == Qt::ApplicationActive;
}

void DesktopNotificationBackend::requestAttention()
{
    if (QWidget* window = mainWindowOfApplication())
        QApplication::alert(window);
}

bool DesktopNotificationBackend::deliver(const ReadNotifier::Notification& notification)
{
    if (!m_bus.isConnected())
        return false;

    QVariantMap hints;
    hints.insert(QStringLiteral("desktop-entry"), m_desktopId);
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
    // Notify fixes the order and types of these arguments. A known id replaces the notification of
    // the same identifier, 0 asks for a new one; actions go as pairs of key and label, and -1
    // leaves the timeout to the service.
    call << QApplication::applicationDisplayName() << m_idByIdentifier.value(notification.identifier, 0u) << m_desktopId
         << notification.title << notification.body << QStringList {kDefaultAction, QStringLiteral("Open")} << hints
         << int(-1);

    // Asynchronous, so a slow or absent notification service never holds up the interface.
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    const QString identifier = notification.identifier;
    // Numbers start at 1, so the default 0 in m_withdrawnUpTo matches no delivery. If delivery 3
    // is pending when its identifier is withdrawn, 3 is recorded and the reply closes it, while
    // delivery 4 is kept.
    const quint64 delivery = ++m_deliveries;
    connect(
        watcher, &QDBusPendingCallWatcher::finished, this, [this, identifier, delivery](QDBusPendingCallWatcher* done) {
            const QDBusPendingReply<uint> reply = *done;
            done->deleteLater();
            if (reply.isError())
                return;
            const uint id = reply.value();
            if (delivery <= m_withdrawnUpTo.value(identifier, 0)) {
                m_identifierById.insert(id, identifier);
                close(id);
                return;
            }
            // The service may answer with another id than the one sent; forgetting the old one
            // keeps its later closing from removing the new entry.
            if (const uint previous = m_idByIdentifier.value(identifier, 0u); previous != 0 && previous != id)
                m_identifierById.remove(previous);
            m_idByIdentifier.insert(identifier, id);
            m_identifierById.insert(id, identifier);
        });
    // True means only that the call was posted; a later error reply is dropped.
    return true;
}

void DesktopNotificationBackend::setBadgeCount(int count)
{
    if (!m_bus.isConnected())
        return;
    QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/com/canonical/unity/launcherentry/quorvel"),
        QStringLiteral("com.canonical.Unity.LauncherEntry"), QStringLiteral("Update"));
    QVariantMap properties;
    // The launcher interface expects a 64-bit count; a negative one becomes 0 and is hidden.
    properties.insert(QStringLiteral("count"), qint64(std::max(count, 0)));
    properties.insert(QStringLiteral("count-visible"), count > 0);
    signal << QStringLiteral("application://%1.desktop").arg(m_desktopId) << properties;
    m_bus.send(signal);
}

void DesktopNotificationBackend::activateApplication()
{
    if (m_activate) {
        m_activate();
        return;
    }
    if (QWidget* window = mainWindowOfApplication()) {
        window->show();
        window->raise();
        window->activateWindow();
    }
}

void DesktopNotificationBackend::withdraw(const QString& identifier)
{
    m_withdrawnUpTo.insert(identifier, m_deliveries);
    // The id stays known until the desktop says the notification closed, so a click that crosses
    // the withdrawal still brings the application forward. A later delivery starts a new one.
    if (const uint id = m_idByIdentifier.take(identifier); id != 0)
        close(id);
}

void DesktopNotificationBackend::close(uint id)
{
    if (!m_bus.isConnected())
        return;
    QDBusMessage call
        = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("CloseNotification"));
    call << id;
    m_bus.asyncCall(call);
}

void DesktopNotificationBackend::onActionInvoked(uint id, const QString& actionKey)
{
    // Other applications' notifications share the signal; only ids we were given count.
    const auto found = m_identifierById.constFind(id);
    if (found == m_identifierById.constEnd() || actionKey != kDefaultAction)
        return;
    Q_EMIT clicked(found.value());
}

void DesktopNotificationBackend::onClosed(uint id, uint)
{
    const QString identifier = m_identifierById.take(id);
    if (!identifier.isEmpty())
        m_idByIdentifier.remove(identifier);
}

} // namespace qv
