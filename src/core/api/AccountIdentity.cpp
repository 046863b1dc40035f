/*
 * Builds, compares, hashes and stores account identities. Trimming and lower-casing happen only in
 * of(), so identities must come from there before digested() for equal addresses to give equal
 * digests. A digested identity has to be compared with another digested one, since isSameAs
 * compares the texts as they stand.
 */
#include "core/api/AccountIdentity.h"

#include <QCryptographicHash>

namespace qv {

namespace {

std::optional<QString> present(const std::optional<QString>& text)
{
    if (!text || text->isEmpty())
        return std::nullopt;
    return text;
}

std::optional<QString> digest(const std::optional<QString>& text)
{
    // Absent stays absent: hashing it as empty text would make two unknown accounts look the same.
    if (!text)
        return std::nullopt;
    return QString::fromLatin1(QCryptographicHash::hash(text->toUtf8(), QCryptographicHash::Sha256).toHex());
}

std::optional<QString> textMember(const QJsonObject& object, const QString& key)
{
    const QJsonValue value = object.value(key);
    return value.isString() ? present(value.toString()) : std::nullopt;
}

} // namespace

AccountIdentity AccountIdentity::of(const std::optional<AuthAPI::User>& user)
{
    if (!user)
        return {};
    AccountIdentity identity;
    identity.id = present(user->id);
    // Trimmed before the emptiness test, so an address of spaces alone becomes absent.
    if (user->email)
        identity.email = present(user->email->trimmed().toLower());
    return identity;
}

bool AccountIdentity::isSameAs(const AccountIdentity& other) const
{
    if (id && other.id)
        return *id == *other.id;
    if (email && other.email)
        return *email == *other.email;
    return false;
}

AccountIdentity AccountIdentity::digested() const
{
    return {digest(id), digest(email)};
}

QJsonObject AccountIdentity::toJson() const
{
    QJsonObject object;
    if (id)
        object.insert(QStringLiteral("id"), *id);
    if (email)
        object.insert(QStringLiteral("email"), *email);
    return object;
}

AccountIdentity AccountIdentity::fromJson(const QJsonObject& object)
{
    return {textMember(object, QStringLiteral("id")), textMember(object, QStringLiteral("email"))};
}

} // namespace qv
