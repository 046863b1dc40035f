#pragma once

// Keeps the service's persistent cookies in the desktop keyring (Secret Service or KWallet), never
// in a file. Where no keyring answers, nothing is written anywhere: reading gives nothing and the
// user signs in again at the next launch.

#include "core/api/CookieStore.h"

#include <optional>

#include <QString>

namespace qv {

class KeyringCookieStore : public CookieStore
{
public:
    explicit KeyringCookieStore(
        QString service = QStringLiteral("Quorvel"), QString key = QStringLiteral("session-cookies"));

    QCoro::Task<QByteArray> load() override;
    QCoro::Task<void> save(QByteArray data) override;

private:
    bool reachable();

    QString m_service;
    QString m_key;
    std::optional<bool> m_reachable;
};

} // namespace qv
