#pragma once

// The service's note that fewer messages were found than the file suggests, and whether the user
// must acknowledge that before the read runs. Read strictly.

#include <exception>
#include <optional>

#include <QJsonValue>
#include <QString>

namespace qv {

struct ExtractionNotice
{
    // The longest title or message kept: the notice card wraps them in full, a few lines each.
    static constexpr qsizetype maximumTextLength = 2'000;

    std::optional<QString> code;
    std::optional<QString> title;
    std::optional<QString> message;
    std::optional<qint64> usableMessages;
    std::optional<bool> blocking;
    // As read; absent counts as true for needsAcknowledgement().
    std::optional<bool> requiresAcknowledgement;
    std::optional<QString> acknowledgedAt;

    bool operator==(const ExtractionNotice&) const = default;

    // The code with which the service refuses a participant confirmation while this notice still
    // has to be acknowledged.
    static inline const QString reviewRequiredCode = QStringLiteral("QUORVEL_EXTRACTION_REVIEW_REQUIRED");

    // Not yet acknowledged, not blocking, and acknowledgement required or unspecified.
    bool needsAcknowledgement() const;

    static std::optional<ExtractionNotice> fromJson(const QJsonValue& value);
    // Whether a failed who-is-who answer was refused because the notice was not yet acknowledged.
    static bool isReviewRequired(const std::exception_ptr& error);
};

} // namespace qv
