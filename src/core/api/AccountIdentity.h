#pragma once

// Who a signed-in account is, as far as this computer can tell: the service's id for it and its
// e-mail address. What the application keeps of an account over a sign-out (the list of reads, the
// read titles) is kept for that account alone, and this tells whether the account signing in is the
// one it belongs to.

#include "core/api/AuthAPI.h"

#include <optional>

#include <QJsonObject>
#include <QString>

namespace qv {

struct AccountIdentity
{
    std::optional<QString> id;
    // Trimmed and lower-cased: the service does not tell addresses apart by case.
    std::optional<QString> email;

    // The user the service named at sign-in; both fields absent when it named nobody. Empty texts
    // read as absent.
    static AccountIdentity of(const std::optional<AuthAPI::User>& user);

    bool isKnown() const { return id || email; }
    // The ids decide when both have one (an account keeps its id when its address changes), else the
    // addresses. An identity that names nobody is the same as none, not even as itself.
    bool isSameAs(const AccountIdentity& other) const;

    // Each field as the hex of its SHA-256, so that a file can tell accounts apart without naming
    // anyone. Digests compare as the fields they stand for.
    AccountIdentity digested() const;
    // {"id": ..., "email": ...}, absent fields left out; and back, where anything but text is absent.
    QJsonObject toJson() const;
    static AccountIdentity fromJson(const QJsonObject& object);

    friend bool operator==(const AccountIdentity&, const AccountIdentity&) = default;
};

} // namespace qv
