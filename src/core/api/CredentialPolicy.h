#pragma once

// What the sign-in and create-account form checks before it calls the service: the five password
// requirements, the e-mail test, the user-name test, and the user name made from an e-mail
// address when the user gives none. Lengths count user-perceived characters (grapheme clusters),
// and character classes follow the named Unicode properties (ICU), not Qt's QChar categories.

#include <functional>

#include <QList>
#include <QString>

namespace qv {

class CredentialPolicy
{
public:
    struct Requirement
    {
        QString id; // unique; lists key their rows by it
        QString label;
        std::function<bool(const QString& password)> isSatisfied;
    };

    static constexpr int minimumPasswordLength = 8;
    static constexpr int usernameMinimum = 3;
    static constexpr int usernameMaximum = 20;

    // "length", "lower", "upper", "number", "symbol", in that order.
    static const QList<Requirement>& passwordRequirements();
    static QList<Requirement> unmetPasswordRequirements(const QString& password);

    static bool isValidEmail(const QString& email);
    static bool isValidUsername(const QString& username);
    static QString usernameDerivedFrom(const QString& email);

    // The user-perceived characters of a text.
    static QList<QString> characters(const QString& text);

    CredentialPolicy() = delete;
};

} // namespace qv
