#include "core/jobs/JobSummary.h"

#include "core/util/TextBound.h"

#include <charconv>
#include <cmath>

#include <QJsonObject>
#include <QLocale>
#include <QRegularExpression>
#include <QStringList>

namespace qv {

namespace {

// Text to number as a plain floating-point reading: optional sign, digits with optional fraction and
// exponent, the hexadecimal form ("0x1.8p3"), and the words for infinity and not-a-number; nothing
// before or after. Independent of the process locale.
std::optional<double> parseNumberText(const QString& text)
{
    const QByteArray bytes = text.toLatin1();
    if (bytes.isEmpty() || text.size() != bytes.size())
        return std::nullopt;
    const char* begin = bytes.constData();
    const char* const end = begin + bytes.size();
    bool negative = false;
    if (*begin == '+' || *begin == '-') {
        negative = *begin == '-';
        ++begin;
    }
    if (begin == end || *begin == '+' || *begin == '-')
        return std::nullopt;
    std::chars_format format = std::chars_format::general;
    if (end - begin > 2 && begin[0] == '0' && (begin[1] == 'x' || begin[1] == 'X')) {
        format = std::chars_format::hex;
        begin += 2;
    }
    double value = 0;
    const auto [stop, error] = std::from_chars(begin, end, value, format);
    if (error != std::errc() || stop != end)
        return std::nullopt;
    return negative ? -value : value;
}

std::optional<double> number(const QJsonObject& row, const char* key)
{
    const QJsonValue value = row.value(QLatin1String(key));
    if (value.isDouble())
        return value.toDouble();
    if (value.isString())
        return parseNumberText(value.toString());
    return std::nullopt;
}

std::optional<QString> text(const QJsonObject& row, const char* key)
{
    const QJsonValue value = row.value(QLatin1String(key));
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

// A text the row shows, bounded.
std::optional<QString> shownText(const QJsonObject& row, const char* key)
{
    return TextBound::bounded(text(row, key), JobSummary::maximumTextLength);
}

// An internet date and time, with or without a fraction of a second: 2026-03-14T09:30:00.250Z,
// 2026-03-14T11:30:00+02:00. A date alone, a number of seconds or any other form gives none.
std::optional<QDateTime> date(const QJsonObject& row, const char* key)
{
    // One per thread: lists of reads are read on pool threads, several at once.
    static thread_local const QRegularExpression pattern(QStringLiteral(
        R"(^(\d{4})-(\d{2})-(\d{2})T(\d{2}):(\d{2}):(\d{2})(?:\.(\d+))?(?:(Z)|([+-])(\d{2}):(\d{2}))$)"));
    const std::optional<QString> value = text(row, key);
    if (!value || value->isEmpty())
        return std::nullopt;
    const QRegularExpressionMatch match = pattern.match(*value);
    if (!match.hasMatch())
        return std::nullopt;
    const auto field = [&](int group) { return match.captured(group).toInt(); };
    const QDate day(field(1), field(2), field(3));
    int milliseconds = 0;
    if (match.hasCaptured(7))
        milliseconds = match.captured(7).left(3).leftJustified(3, QLatin1Char('0')).toInt();
    const QTime time(field(4), field(5), field(6), milliseconds);
    if (!day.isValid() || !time.isValid())
        return std::nullopt;
    int offsetSeconds = 0;
    if (!match.hasCaptured(8)) {
        if (field(10) > 23 || field(11) > 59)
            return std::nullopt;
        offsetSeconds = (field(10) * 3600 + field(11) * 60) * (match.captured(9) == QLatin1String("-") ? -1 : 1);
    }
    return QDateTime(day, time, Qt::OffsetFromUTC, offsetSeconds).toUTC();
}

bool fitsInt64(double value)
{
    constexpr double limit = 9223372036854775808.0;
    return std::isfinite(value) && value >= -limit && value < limit;
}

} // namespace

std::optional<JobSummary> JobSummary::fromJson(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject row = value.toObject();
    JobSummary summary;
    summary.jobId = text(row, "jobId").value_or(QString());
    summary.status = jobStatusInJobList(row.value(QStringLiteral("status")));
    summary.stage = shownText(row, "stage");
    summary.progressPercentage = number(row, "progressPercentage");
    if (!summary.progressPercentage)
        summary.progressPercentage = number(row, "progress");
    summary.message = shownText(row, "message");
    summary.fileName = shownText(row, "fileName");
    summary.createdAt = date(row, "createdAt");
    summary.completedAt = date(row, "completedAt");
    summary.error = shownText(row, "error");
    // A count that is not finite or does not fit a 64-bit integer counts as absent.
    if (const std::optional<double> count = number(row, "messageCount"); count && fitsInt64(std::trunc(*count)))
        summary.messageCount = qint64(std::trunc(*count));
    summary.healthScore = number(row, "healthScore");
    summary.positivityScore = number(row, "positivityScore");
    return summary;
}

bool JobSummary::isReadable() const
{
    return status == JobStatus::completed;
}

bool JobSummary::needsAttention() const
{
    return status == JobStatus::awaitingParticipants || status == JobStatus::failed;
}

QString statusLabel(JobStatus status)
{
    switch (status) {
    case JobStatus::uploadingChunks:
        return QStringLiteral("Uploading");
    case JobStatus::uploadFinalizing:
        return QStringLiteral("Finalizing upload");
    case JobStatus::pending:
    case JobStatus::preparing:
        return QStringLiteral("Queued");
    case JobStatus::processing:
        return QStringLiteral("Analyzing");
    case JobStatus::awaitingParticipants:
        return QStringLiteral("Needs you");
    case JobStatus::completed:
        return QStringLiteral("Full report");
    case JobStatus::failed:
        return QStringLiteral("Failed");
    }
    return {};
}

QString JobSummary::statusLabel() const
{
    return qv::statusLabel(status);
}

QString JobSummary::subtitle() const
{
    QStringList parts;
    if (messageCount && *messageCount >= 1)
        parts.append(QLocale().toString(*messageCount) + QStringLiteral(" messages"));
    if (message && !message->isEmpty() && status != JobStatus::completed)
        parts.append(*message);
    if (status == JobStatus::completed && healthScore) {
        // std::llround rounds halves away from zero; a score too large to show is left out.
        const double hundredfold = *healthScore * 100.0;
        if (fitsInt64(std::round(hundredfold)))
            parts.append(QStringLiteral("Health ") + QString::number(std::llround(hundredfold)));
    }
    return parts.join(QStringLiteral(" \u00B7 "));
}

} // namespace qv
