#pragma once

// Tells the user about a read while the application is not in front: a desktop notification when
// the read is ready or when the service needs an answer, one request for attention at the same
// moment, a click that opens that read's report window, and the count on the launcher icon.
//
// The desktop itself is reached through a Backend (D-Bus on Linux, a fake in tests), so the rules
// here stay headless.

#include <QHash>
#include <QObject>
#include <QString>

#include <memory>

namespace qv {

class ReadNotifier : public QObject
{
    Q_OBJECT

public:
    static constexpr const char* kOpenRead = "qv.openRead";
    static constexpr const char* kIdentifierPrefix = "qv.read.";

    struct Notification
    {
        QString identifier; // "qv.read." + job id; a later one with the same identifier replaces the earlier
        QString title;
        QString body;
        QString jobId;

        bool operator==(const Notification&) const = default;
    };

    class Backend
    {
    public:
        virtual ~Backend();
        virtual bool isApplicationActive() const = 0;
        virtual void requestAttention() = 0;
        // False when no notification service is there; nothing else happens then.
        virtual bool deliver(const Notification& notification) = 0;
        virtual void setBadgeCount(int count) = 0;
        // Brings the application to the front after a click.
        virtual void activateApplication() = 0;
        // Takes a delivered notification (by its identifier) off the desktop; also one whose
        // delivery is still on its way. A desktop that cannot does nothing.
        virtual void withdraw(const QString& identifier);
    };

    static ReadNotifier& shared();

    // The desktop to talk to; without one, posting and badges do nothing.
    void setBackend(std::shared_ptr<Backend> backend);

    // Desktop notifications need no permission on Linux; kept so callers read as on every platform.
    void requestPermissionIfNeeded() { }

    void readReady(const QString& jobId, const QString& title);
    void needsParticipants(const QString& jobId, const QString& title);

    // The backend reports a click on a delivered notification by its identifier. The job id is
    // looked up in our own table, never read from the notification's text.
    void notificationClicked(const QString& identifier);

    // A read's notification belongs to the account signed in when it was posted. When that account
    // ends (signed out by any path, its session expired, another account signed in), its
    // notifications are withdrawn from the desktop and a click on one that is still there only
    // brings the application forward; nothing is posted until an account signs in again. A notifier
    // never told of an account posts as for a signed-in one.
    void accountSignedIn();
    void accountSignedOut();

    static void setDockBadge(int count);

Q_SIGNALS:
    // Also announced process-wide through Broadcasts::openRead.
    void openRead(const QString& jobId);

private:
    ReadNotifier() = default;
    void post(const QString& jobId, const QString& title, const QString& body);

    std::shared_ptr<Backend> m_backend;
    // The signed-in account's notifications, by identifier.
    QHash<QString, QString> m_jobByIdentifier;
    bool m_signedIn = true;
};

} // namespace qv
