#include "platform/KeyringCookieStore.h"

#include <memory>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QPointer>

#include <qcoro/qcorosignal.h>
#include <qt6keychain/keychain.h>

namespace qv {

namespace {

// A keyring that waits for the user to unlock it gets this long; after that the session lives in
// memory for this launch.
constexpr std::chrono::minutes kKeyringPatience { 2 };

// Whether a keyring can answer at all: without one, the keychain library would wait forever.
bool keyringReachable()
{
    const QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface())
        return false;
    static const QStringList names { QStringLiteral("org.freedesktop.secrets"), QStringLiteral("org.kde.kwalletd6"),
        QStringLiteral("org.kde.kwalletd5") };
    for (const QString& name : names)
        if (bus.interface()->isServiceRegistered(name))
            return true;
    const QDBusReply<QStringList> activatable = bus.interface()->call(QStringLiteral("ListActivatableNames"));
    if (!activatable.isValid())
        return false;
    return std::any_of(
        names.begin(), names.end(), [&](const QString& name) { return activatable.value().contains(name); });
}

// Runs a keyring job to its end; false when it did not finish in time. The job deletes itself when
// it finishes, so a keyring that answers after its caller is gone still has a live job to report to.
template <typename Job> QCoro::Task<bool> finish(Job* job)
{
    // Never the plain-text file that the keychain library can fall back to.
    job->setInsecureFallback(false);
    job->setAutoDelete(false);
    auto done = std::make_shared<bool>(false);
    QObject::connect(job, &QKeychain::Job::finished, job, [done, job] {
        *done = true;
        job->deleteLater();
    });
    job->start();
    // A keyring that fails at once may report before start() returns.
    if (!*done)
        co_await qCoro(job, &QKeychain::Job::finished, kKeyringPatience);
    co_return *done;
}

} // namespace

KeyringCookieStore::KeyringCookieStore(QString service, QString key)
    : m_service(std::move(service))
    , m_key(std::move(key))
{ }

bool KeyringCookieStore::reachable()
{
    if (!m_reachable)
        m_reachable = keyringReachable();
    return *m_reachable;
}

QCoro::Task<QByteArray> KeyringCookieStore::load()
{
    if (!reachable())
        co_return QByteArray();
    auto* job = new QKeychain::ReadPasswordJob(m_service);
    job->setKey(m_key);
    QPointer<QKeychain::ReadPasswordJob> guard(job);
    const bool finished = co_await finish(job);
    if (!finished || !guard || guard->error() != QKeychain::NoError)
        co_return QByteArray();
    co_return guard->binaryData();
}

QCoro::Task<void> KeyringCookieStore::save(QByteArray data)
{
    if (!reachable())
        co_return;
    if (data.isEmpty()) {
        auto* job = new QKeychain::DeletePasswordJob(m_service);
        job->setKey(m_key);
        co_await finish(job);
        co_return;
    }
    auto* job = new QKeychain::WritePasswordJob(m_service);
    job->setKey(m_key);
    job->setBinaryData(data);
    co_await finish(job);
}

} // namespace qv
