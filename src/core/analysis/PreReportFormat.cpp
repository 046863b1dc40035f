/*
 * Turns the optional figures of a PreReport into short English texts for a card. Durations and
 * percentages pass through wholeNumber, and an empty result there travels up until the text is
 * dropped or, in legendText, only the figure is. Counts are written with the caller's locale,
 * while durations and percentages use QString::number, which ignores it. The functions share no
 * state and can be called in any order.
 */
#include "core/analysis/PreReportFormat.h"

#include <cmath>

namespace qv::PreReportFormat {

namespace {

// "Typical reply: you 3 min, them 12 min"; none when either figure cannot be written.
std::optional<QString> pairFact(const QString& lead, const QString& ownerName,
    const std::optional<QString>& ownerFigure, const QString& otherName, const std::optional<QString>& otherFigure)
{
    if (!ownerFigure || !otherFigure)
        return std::nullopt;
    return lead + ownerName.toLower() + QLatin1Char(' ') + *ownerFigure + QStringLiteral(", ") + otherName.toLower()
        + QLatin1Char(' ') + *otherFigure;
}

// Two huge counts must not overflow into a negative sum.
bool sumAboveZero(qint64 a, qint64 b)
{
    qint64 sum = 0;
    // Addition overflows only when both operands have the same sign, so the sign of a alone is the
    // sign of the true sum: 2^62 + 2^62 does not fit, yet counts as above zero.
    if (__builtin_add_overflow(a, b, &sum))
        return a > 0;
    return sum > 0;
}

} // namespace

std::optional<qint64> wholeNumber(double x)
{
    // NaN compares false with both bounds below and would otherwise reach the cast, which is
    // undefined for it.
    if (!std::isfinite(x))
        return std::nullopt;
    const double rounded = std::round(x);
    // 2^63 is exactly representable; every double below it in magnitude converts safely.
    constexpr double limit = 9223372036854775808.0;
    // The bounds differ on purpose: -2^63 is a valid qint64, 2^63 is one too many.
    if (rounded >= limit || rounded < -limit)
        return std::nullopt;
    return static_cast<qint64>(rounded);
}

std::optional<QString> duration(double minutes)
{
    if (std::isnan(minutes))
        return std::nullopt;
    // Negative values and minus infinity end here too; plus infinity falls through to days, where
    // wholeNumber refuses it.
    if (minutes < 1)
        return QStringLiteral("under a minute");
    std::optional<qint64> value;
    QString unit;
    // The unit is chosen before rounding. 89.6 gives "90 min" but 90 is 1.5 hours and gives "2
    // hr"; 2160 is 36 hours, so 1.5 days, and gives "2 days".
    if (minutes < 90) {
        value = wholeNumber(minutes);
        unit = QStringLiteral(" min");
    } else if (minutes / 60 < 36) {
        value = wholeNumber(minutes / 60);
        unit = QStringLiteral(" hr");
    } else {
        value = wholeNumber(minutes / 60 / 24);
        unit = QStringLiteral(" days");
    }
    if (!value)
        return std::nullopt;
    return QString::number(*value) + unit;
}

std::optional<QString> percent(double fraction)
{
    // Not clamped, so 1.2 reads "120%". Sides are rounded separately: 0.625 and 0.375 read "63%"
    // and "38%", 101 together.
    const std::optional<qint64> value = wholeNumber(fraction * 100);
    if (!value)
        return std::nullopt;
    return QString::number(*value) + QLatin1Char('%');
}

std::optional<QString> daysText(const PreReport& report, const QLocale& locale)
{
    if (!report.dateRange || !report.dateRange->days || *report.dateRange->days <= 0)
        return std::nullopt;
    return locale.toString(*report.dateRange->days) + QStringLiteral(" days");
}

std::optional<QString> messageCountText(const PreReport& report, const QLocale& locale)
{
    if (!report.messageCount || *report.messageCount < 1)
        return std::nullopt;
    return locale.toString(*report.messageCount) + QStringLiteral(" messages");
}

std::optional<Shares> shares(const PreReport& report)
{
    const std::optional<PreReport::Participant> owner = report.owner();
    const std::optional<PreReport::Participant> other = report.counterparty();
    if (!owner || !other)
        return std::nullopt;
    const double s = owner->shareOfMessages.value_or(0);
    // Only the derived share is held at 0 or above; shares the report gives pass as they are. With
    // neither given, the result is 0 and 1.
    const double t = other->shareOfMessages ? *other->shareOfMessages : std::max(0.0, 1 - s);
    return Shares {s, t};
}

QString legendText(const QString& name, double share)
{
    // An unwritable share shows the name alone rather than a made-up figure.
    const std::optional<QString> figure = percent(share);
    return figure ? name + QLatin1Char(' ') + *figure : name;
}

QStringList facts(
    const PreReport& report, const QString& ownerName, const QString& counterpartyName, const QLocale& locale)
{
    QStringList result;
    const std::optional<PreReport::Participant> owner = report.owner();
    const std::optional<PreReport::Participant> other = report.counterparty();
    const auto add = [&](const std::optional<QString>& fact) {
        if (fact)
            result.append(*fact);
    };
    if (owner && other) {
        if (owner->medianReplyMinutes && other->medianReplyMinutes)
            add(pairFact(QStringLiteral("Typical reply: "), ownerName, duration(*owner->medianReplyMinutes),
                counterpartyName, duration(*other->medianReplyMinutes)));
        const auto counts = [&](const QString& lead, std::optional<qint64> mine, std::optional<qint64> theirs) {
            // Two zero counts say nothing and are skipped, while 0 and 3 still make a fact.
            if (mine && theirs && sumAboveZero(*mine, *theirs))
                add(pairFact(lead, ownerName, locale.toString(*mine), counterpartyName, locale.toString(*theirs)));
        };
        counts(QStringLiteral("Conversations started: "), owner->initiations, other->initiations);
        counts(QStringLiteral("Questions asked: "), owner->questions, other->questions);
    }
    // Below 1 hour no gap is mentioned, so duration gets at least 60 and cannot answer "under a
    // minute". Exactly 1 hour reads "60 min".
    if (report.longestSilence && report.longestSilence->hours && *report.longestSilence->hours >= 1)
        if (const std::optional<QString> gap = duration(*report.longestSilence->hours * 60))
            result.append(QStringLiteral("Longest gap without a message: ") + *gap);
    return result;
}

} // namespace qv::PreReportFormat
