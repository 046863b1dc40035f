#include "core/report/MetricsBag.h"

#include "core/report/JSONReaders.h"

#include <set>

namespace qv {

namespace {

constexpr const char* scoreKeys[] = { "score", "value", "ratio", "overall", "balance", "index", "overlap_percentage",
    "percentage", "rate", "total", "count" };
constexpr const char* nestedScoreKeys[] = { "score", "value", "ratio" };
constexpr const char* pairContainers[] = { "counts", "balance", "power_scores", "comparison", "per_person" };
constexpr const char* userSideKeys[]
    = { "sent", "user", "me", "you", "self", "owner", "user_percentage", "you_percentage", "sent_percentage" };
constexpr const char* otherSideKeys[] = { "received", "contact", "them", "partner", "other", "contact_percentage",
    "them_percentage", "received_percentage" };
constexpr const char* summaryKeys[] = { "summary", "interpretation" };
constexpr const char* nestedSummaryKeys[] = { "text", "summary" };

QLatin1StringView key(const char* name)
{
    return QLatin1StringView(name);
}

// A number object: a JSON number, or true/false as 1/0.
std::optional<double> numberObject(const QJsonValue& value)
{
    if (value.isDouble())
        return value.toDouble();
    if (value.isBool())
        return value.toBool() ? 1.0 : 0.0;
    return std::nullopt;
}

// The value of the first of `keys` the object has, whatever it holds.
template <size_t N> QJsonValue firstPresent(const QJsonObject& object, const char* const (&keys)[N])
{
    for (const char* name : keys) {
        const QJsonValue value = object.value(key(name));
        if (!value.isUndefined())
            return value;
    }
    return QJsonValue(QJsonValue::Undefined);
}

template <size_t N> std::optional<double> firstNumber(const QJsonObject& object, const char* const (&keys)[N])
{
    for (const char* name : keys) {
        if (std::optional<double> number = numberObject(object.value(key(name))))
            return number;
    }
    return std::nullopt;
}

std::optional<QString> nonBlankText(const QJsonValue& value)
{
    if (!value.isString() || value.toString().trimmed().isEmpty())
        return std::nullopt;
    return value.toString();
}

} // namespace

std::optional<MetricEnvelope> MetricEnvelope::decode(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject o = value.toObject();
    MetricEnvelope envelope;
    envelope.success = readBool(o, key("success")).value_or(false);
    envelope.confidence = readNumber(o, key("confidence"));
    envelope.duration = readNumber(o, key("duration"));
    envelope.error = readText(o, key("error"));
    envelope.warnings = readTextListOrEmpty(o, key("warnings"));
    return envelope;
}

MetricsBag::MetricsBag(QJsonObject raw)
    : m_raw(std::move(raw))
{ }

QStringList MetricsBag::names() const
{
    std::set<std::u32string> sorted;
    for (const QString& name : m_raw.keys())
        sorted.insert(name.toStdU32String());
    QStringList names;
    for (const std::u32string& name : sorted)
        names.append(QString::fromStdU32String(name));
    return names;
}

std::optional<QJsonObject> MetricsBag::data(const QString& name) const
{
    const QJsonValue entry = m_raw.value(name);
    if (!entry.isObject())
        return std::nullopt;
    const QJsonObject metric = entry.toObject();
    const QJsonValue inner = metric.value(key("data"));
    return inner.isObject() ? inner.toObject() : metric;
}

std::optional<double> MetricsBag::score(const QString& name) const
{
    const std::optional<QJsonObject> d = data(name);
    if (!d)
        return std::nullopt;
    for (const char* k : scoreKeys) {
        const QJsonValue value = d->value(key(k));
        if (std::optional<double> number = numberObject(value))
            return number;
        if (value.isObject()) {
            if (std::optional<double> number = numberObject(firstPresent(value.toObject(), nestedScoreKeys)))
                return number;
        }
    }
    return std::nullopt;
}

std::optional<std::pair<double, double>> MetricsBag::pair(const QString& name) const
{
    const std::optional<QJsonObject> d = data(name);
    if (!d)
        return std::nullopt;
    QList<QJsonObject> candidates { *d };
    for (const char* container : pairContainers) {
        const QJsonValue value = d->value(key(container));
        if (value.isObject())
            candidates.append(value.toObject());
    }
    for (const QJsonObject& candidate : candidates) {
        const std::optional<double> you = firstNumber(candidate, userSideKeys);
        const std::optional<double> them = firstNumber(candidate, otherSideKeys);
        if (you && them)
            return std::pair { *you, *them };
    }
    return std::nullopt;
}

std::optional<QString> MetricsBag::summary(const QString& name) const
{
    const std::optional<QJsonObject> d = data(name);
    if (!d)
        return std::nullopt;
    for (const char* k : summaryKeys) {
        const QJsonValue value = d->value(key(k));
        if (std::optional<QString> text = nonBlankText(value))
            return text;
        if (value.isObject()) {
            if (std::optional<QString> text = nonBlankText(firstPresent(value.toObject(), nestedSummaryKeys)))
                return text;
        }
    }
    return std::nullopt;
}

bool MetricsBag::isDegraded(const QString& name) const
{
    const std::optional<QJsonObject> d = data(name);
    if (!d)
        return false;
    const QJsonValue degraded = d->value(key("degraded_mode"));
    if ((degraded.isBool() && degraded.toBool()) || (degraded.isDouble() && degraded.toDouble() == 1.0))
        return true;
    const QJsonValue fallback = d->value(key("fallback_mode"));
    if (fallback.isUndefined())
        return false;
    if (fallback.isBool())
        return fallback.toBool();
    // A number reads as a Boolean only when it is exactly 0 or 1.
    return fallback.isDouble() && fallback.toDouble() == 1.0;
}

QString MetricsBag::label(const QString& name)
{
    QString text = name;
    text.replace(u'_', u' ');
    QString result;
    result.reserve(text.size());
    bool startOfWord = true;
    for (QChar c : text) {
        if (c.isSpace()) {
            startOfWord = true;
            result.append(c);
            continue;
        }
        result.append(startOfWord ? c.toUpper() : c.toLower());
        startOfWord = false;
    }
    return result;
}

} // namespace qv
