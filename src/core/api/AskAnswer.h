#pragma once

// The service's measured answer to one question about a report: a status, claims each backed by
// citations of measurements, and the service's own check of those claims. Read leniently: apart
// from the top level, which must be an object, a member that cannot be read takes its default.

#include <optional>

#include <QJsonValue>
#include <QList>
#include <QString>

namespace qv {

struct AskAnswer
{
    struct Claim
    {
        struct Citation
        {
            std::optional<QString> type;
            std::optional<QString> id;
            std::optional<QString> summary;
            friend bool operator==(const Citation&, const Citation&) = default;
        };

        QString text; // also the claim's identity in lists
        QList<Citation> citations;

        const QString& id() const { return text; }
        friend bool operator==(const Claim&, const Claim&) = default;
    };

    struct Verification
    {
        struct Removal
        {
            std::optional<QString> reason;
            friend bool operator==(const Removal&, const Removal&) = default;
        };

        std::optional<QString> status;
        std::optional<qint64> checked;
        std::optional<QList<Removal>> removed;
        std::optional<QString> reason;
        std::optional<double> latencyMs;

        bool isVerified() const { return status == QStringLiteral("verified"); }
        friend bool operator==(const Verification&, const Verification&) = default;
    };

    std::optional<QString> jobId;
    QString status = QStringLiteral("not_measured");
    QList<Claim> claims; // empty when any claim cannot be read
    std::optional<qint64> rejected;
    std::optional<QString> message;
    std::optional<Verification> verification;

    // Throws JsonDecodeError only when the value is not a JSON object.
    static AskAnswer fromJson(const QJsonValue& value);

    bool isAnswered() const { return status == QStringLiteral("answered") && !claims.isEmpty(); }
    // The service's own words when it gave any, even empty; else "Your report does not measure that."
    QString unavailableMessage() const;

    friend bool operator==(const AskAnswer&, const AskAnswer&) = default;
};

} // namespace qv
