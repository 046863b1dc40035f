#pragma once

// The Linux desktop behind ReadNotifier: notifications through org.freedesktop.Notifications, the
// launcher count through the com.canonical.Unity.LauncherEntry signal, and attention requests
// through the window manager. Without a session bus or a notification service nothing fails.

#include "core/shell/ReadNotifier.h"

#include <functional>

#include <QDBusConnection>
#include <QHash>
#include <QObject>

namespace qv {

class DesktopNotificationBackend : public QObject, public ReadNotifier::Backend
{
    Q_OBJECT

public:
    // `desktopId` is the .desktop file's id, which launchers match the count to.
    explicit DesktopNotificationBackend(QDBusConnection bus = QDBusConnection::sessionBus(),
        QString desktopId = QStringLiteral("quorvel"), QObject* parent = nullptr);

    // How a click brings the application forward; without it, the active window or the first one
    // shown is raised.
    void setActivation(std::function<void()> activate) { m_activate = std::move(activate); }

    bool isApplicationActive() const override;
    void requestAttention() override;
    bool deliver(const ReadNotifier::Notification& notification) override;
    void setBadgeCount(int count) override;
    void activateApplication() override;
    // CloseNotification; a notification still on its way is closed as soon as its id comes back.
    // A click on it that the desktop sends meanwhile is still reported.
    void withdraw(const QString& identifier) override;

Q_SIGNALS:
    // A delivered notification was clicked; carries our identifier ("qv.read." + job id).
    void clicked(const QString& identifier);

private Q_SLOTS:
    void onActionInvoked(uint id, const QString& actionKey);
    void onClosed(uint id, uint reason);

private:
    QDBusConnection m_bus;
    QString m_desktopId;
    std::function<void()> m_activate;
    void close(uint id);

    QHash<QString, uint> m_idByIdentifier;
    QHash<uint, QString> m_identifierById;
    // Deliveries are numbered; those of an identifier up to this number were withdrawn.
    quint64 m_deliveries = 0;
    QHash<QString, quint64> m_withdrawnUpTo;
};

} // namespace qv
