/*
 * Indexes a raw object of metrics once, on construction, and answers questions about single
 * metrics from that index. Each reader first asks data for the metric's object and then tries a
 * fixed list of key names in order, taking the first that fits. Unknown names and metrics that are
 * not objects give an absent result, or false for isDegraded. label stands apart and works on the
 * name alone.
 */
#include "core/report/MetricsBag.h"

#include "core/report/JSONReaders.h"
#include "core/util/TextBound.h"

#include <algorithm>
#include <vector>

namespace qv {

namespace {

// The order in these tables is the priority, so moving an entry can change which value is reported
// for a metric that carries several of them.
constexpr const char* scoreKeys[] = {"score", "value", "ratio", "overall", "balance", "index", "overlap_percentage",
    "percentage", "rate", "total", "count"};
constexpr const char* nestedScoreKeys[] = {"score", "value", "ratio"};
constexpr const char* pairContainers[] = {"counts", "balance", "power_scores", "comparison", "per_person"};
constexpr const char* userSideKeys[]
    = {"sent", "user", "me", "you", "self", "owner", "user_percentage", "you_percentage", "sent_percentage"};
constexpr const char* otherSideKeys[] = {
    "received", "contact", "them", "partner", "other", "contact_percentage", "them_percentage", "received_percentage"};
constexpr const char* summaryKeys[] = {"summary", "interpretation"};
constexpr const char* nestedSummaryKeys[] = {"text", "summary"};

QLatin1StringView key(const char* name)
{
    return QLatin1StringView(name);
}

// Names in code-point order. UTF-16 order differs from it only where a surrogate meets U+E000 and
// above, so names without surrogates (told once per name) compare as they are.
void sortByCodePoint(QStringList& names)
{
    struct Name
    {
        QString text;
        bool surrogates;
    };
    std::vector<Name> sorted;
    sorted.reserve(size_t(names.size()));
    for (QString& name : names) {
        const bool surrogates = std::any_of(name.cbegin(), name.cend(), [](QChar c) { return c.isSurrogate(); });
        sorted.push_back({std::move(name), surrogates});
    }
    std::sort(sorted.begin(), sorted.end(), [](const Name& a, const Name& b) {
        // Example for the slow path: U+1F600 is stored as D83D DE00, which sorts before U+E000 by
        // units but after it by code point. One name with surrogates is enough to need the
        // conversion of both.
        if (!a.surrogates && !b.surrogates)
            return a.text < b.text;
        const QList<uint> ua = a.text.toUcs4();
        const QList<uint> ub = b.text.toUcs4();
        return std::lexicographical_compare(ua.begin(), ua.end(), ub.begin(), ub.end());
    });
    names.clear();
    for (Name& name : sorted)
        names.append(std::move(name.text));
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
    // A key holding null still counts as present and ends the search, unlike in firstNumber, which
    // passes over whatever is not a number or Boolean.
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
    // Trimming is only for the test; the text is returned with its outer spaces.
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
    // A missing or unreadable flag counts as failure, while the other fields stay absent or empty.
    // Only a value that is not an object makes the decoding fail.
    envelope.success = readBool(o, key("success")).value_or(false);
    envelope.confidence = readNumber(o, key("confidence"));
    envelope.duration = readNumber(o, key("duration"));
    envelope.error = readText(o, key("error"));
    envelope.warnings = readTextListOrEmpty(o, key("warnings"));
    return envelope;
}

MetricsBag::MetricsBag(QJsonObject raw)
    : m_raw(std::move(raw))
{
    auto index = std::make_shared<Index>();
    index->places.reserve(m_raw.size());
    index->data.reserve(m_raw.size());
    // The entries are read in one pass, each by its place: none is looked up by its name.
    for (auto it = m_raw.constBegin(); it != m_raw.constEnd(); ++it) {
        index->names.append(it.key());
        // The current size is the position that the append below will fill, so this insert must
        // come first.
        index->places.insert(it.key(), index->data.size());
        std::optional<QJsonObject> part;
        if (it.value().isObject()) {
            const QJsonObject metric = it.value().toObject();
            const QJsonValue inner = metric.value(key("data"));
            // A metric may wrap its payload in a "data" object; without one, the metric itself is
            // the payload.
            part = inner.isObject() ? inner.toObject() : metric;
        }
        // A metric that is not an object still takes a slot, left empty, so that the stored
        // positions stay right.
        index->data.append(std::move(part));
    }
    // Only the names are sorted; data keeps the object's order. A position in names is therefore
    // no index into data, which must be reached through places.
    sortByCodePoint(index->names);
    m_index = std::move(index);
}

const QStringList& MetricsBag::names() const
{
    // A bag without an index still has to return a reference, so it shares this one empty list.
    static const QStringList none;
    return m_index ? m_index->names : none;
}

// The pointer leads into the index, and a non-null one has a filled optional behind it, so callers
// need a single check before dereferencing both.
const std::optional<QJsonObject>* MetricsBag::data(const QString& name) const
{
    if (!m_index)
        return nullptr;
    const auto found = m_index->places.constFind(name);
    if (found == m_index->places.constEnd() || !m_index->data.at(*found))
        return nullptr;
    return &m_index->data.at(*found);
}

std::optional<double> MetricsBag::score(const QString& name) const
{
    const std::optional<QJsonObject>* d = data(name);
    if (!d)
        return std::nullopt;
    // Each key is tried as a plain number and then as an object holding one, before the next key
    // gets a turn: {"score": {"value": 0.7}, "total": 9} gives 0.7.
    for (const char* k : scoreKeys) {
        const QJsonValue value = (*d)->value(key(k));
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
    const std::optional<QJsonObject>* d = data(name);
    if (!d)
        return std::nullopt;
    // The payload itself is the first candidate, followed by those containers that are objects, in
    // table order.
    QList<QJsonObject> candidates {**d};
    for (const char* container : pairContainers) {
        const QJsonValue value = (*d)->value(key(container));
        if (value.isObject())
            candidates.append(value.toObject());
    }
    for (const QJsonObject& candidate : candidates) {
        const std::optional<double> you = firstNumber(candidate, userSideKeys);
        const std::optional<double> them = firstNumber(candidate, otherSideKeys);
        // Both sides must come from the same object. With {"sent": 10, "counts": {"user": 4,
        // "contact": 6}} the outer level has only one side, so the result is 4 and 6.
        if (you && them)
            return std::pair {*you, *them};
    }
    return std::nullopt;
}

std::optional<QString> MetricsBag::summary(const QString& name) const
{
    const std::optional<QJsonObject>* d = data(name);
    if (!d)
        return std::nullopt;
    for (const char* k : summaryKeys) {
        const QJsonValue value = (*d)->value(key(k));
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
    const std::optional<QJsonObject>* d = data(name);
    if (!d)
        return false;
    const QJsonValue degraded = (*d)->value(key("degraded_mode"));
    // This flag can only settle the answer as true; false or an unreadable value leaves the
    // decision to "fallback_mode".
    if ((degraded.isBool() && degraded.toBool()) || (degraded.isDouble() && degraded.toDouble() == 1.0))
        return true;
    const QJsonValue fallback = (*d)->value(key("fallback_mode"));
    if (fallback.isUndefined())
        return false;
    if (fallback.isBool())
        return fallback.toBool();
    // A number reads as a Boolean only when it is exactly 0 or 1.
    return fallback.isDouble() && fallback.toDouble() == 1.0;
}

namespace {

// What a label shows as a blank: an underscore, and what would break its line or draw as nothing.
bool readsAsBlank(QChar c)
{
    // Tabs and line feeds are control characters, so they are caught here before label asks
    // isSpace.
    switch (c.category()) {
    case QChar::Other_Control:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return true;
    default:
        return c == u'_';
    }
}

} // namespace

QString MetricsBag::label(const QString& name)
{
    // Shortening comes first, so the loop handles only the bounded text. Each UTF-16 unit yields
    // exactly one, so the label is no longer than that text.
    const QString text = TextBound::boundedInMiddle(name, maximumLabelLength);
    QString result;
    result.reserve(text.size());
    bool startOfWord = true;
    for (const QChar c : text) {
        const bool blank = readsAsBlank(c);
        // Other spaces, such as a no-break space, are kept as they are but also start a word.
        // "power_BALANCE" gives "Power Balance", whereas a hyphen starts none: "follow-up" gives
        // "Follow-up".
        if (blank || c.isSpace()) {
            startOfWord = true;
            result.append(blank ? QChar(u' ') : c);
            continue;
        }
        result.append(startOfWord ? c.toUpper() : c.toLower());
        startOfWord = false;
    }
    return result;
}

} // namespace qv
