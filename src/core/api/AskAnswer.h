#pragma once

// The service's measured answer to one question about a report: a status, claims each backed by
// citations of measurements, and the service's own check of those claims. Read leniently: apart
// from the top level, which must be an object, a member that cannot be read takes its default.
// Lists and texts are kept only as far as the chat shows them: an answer is a few sentences, and a
// reply within the caps could otherwise carry tens of thousands, each laid out as its own text.

#include <optional>

#include <QJsonValue>
#include <QList>
#include <QString>

namespace qv {

struct AskAnswer
{
    // The most claims kept, in the order sent; those after them are neither read nor kept.
    static constexpr qsizetype claimLimit = 100;
    // The most citations kept of one claim; they share one line under it.
    static constexpr qsizetype citationLimit = 20;
    // The most removals kept of the service's check.
    static constexpr qsizetype removalLimit = 100;
    // The longest claim text kept, in UTF-16 units, "…" included.
    static constexpr qsizetype claimTextLimit = 10'000;
    // The longest text kept of a citation's type, id or summary, or of the message or a reason.
    static constexpr qsizetype noteTextLimit = 1'000;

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
    QList<Claim> claims; // empty when any claim kept cannot be read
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
