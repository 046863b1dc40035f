/*
 * Reads the memory-lane reply into a packet and derives the display text from it. fromJson hands
 * each of its three sections to a helper that gives an empty result when its own section has the
 * wrong shape, so one bad section leaves the others intact. Texts are bounded while they are read,
 * before they are stored. Plates, meta lines and range labels are worked out from the stored
 * fields at each call.
 */
#include "core/insights/MemoryLanePacket.h"

#include "core/analysis/GoalText.h"
#include "core/api/JsonRead.h"
#include "core/util/TextBound.h"

#include <algorithm>
#include <cmath>

#include <QJsonArray>
#include <QJsonObject>
#include <QLocale>
#include <QStringList>
#include <QTimeZone>

namespace qv {

namespace {

// A fixed locale, so that numbers and month names read the same on every system: 12345 is written
// "12,345".
const QLocale& english()
{
    static const QLocale locale(QLocale::English, QLocale::UnitedStates);
    return locale;
}

std::optional<qint64> count(const QJsonObject& object, const char* key)
{
    return JsonRead::wholeNumber(object.value(QLatin1String(key)));
}

std::optional<QString> text(const QJsonObject& object, const char* key)
{
    return JsonRead::textOrAbsent(object.value(QLatin1String(key)));
}

// A missing key reads as undefined and an explicit null as null; both mean that nothing was sent.
bool absent(const QJsonValue& value)
{
    return value.isUndefined() || value.isNull();
}

// "i_love_you": the total only when the service says it is available; a member of the wrong type
// voids both.
std::optional<qint64> loveTotal(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject love = value.toObject();
    const QJsonValue available = love.value(QStringLiteral("available"));
    const QJsonValue total = love.value(QStringLiteral("total"));
    // The flag must be a real boolean: "available": "yes" voids the total. A missing flag passes
    // here but reads as false below, so {"total": 5} gives no count either.
    if (!absent(available) && !available.isBool())
        return std::nullopt;
    const std::optional<qint64> whole = JsonRead::wholeNumber(total);
    if (!absent(total) && !whole)
        return std::nullopt;
    if (!available.toBool(false))
        return std::nullopt;
    return whole;
}

std::optional<MemoryLanePacket::Summary> summaryOf(const QJsonValue& value)
{
    // Without an object there is no summary at all, whereas an object gives a summary even if it
    // holds none of the counts.
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject o = value.toObject();
    MemoryLanePacket::Summary summary;
    summary.messageCountTotal = count(o, "message_count_total");
    summary.messageCountAnalyzed = count(o, "message_count_analyzed");
    summary.activeDays = count(o, "active_days");
    summary.spanDays = count(o, "span_days");
    summary.affectionMessages = count(o, "affection_messages");
    summary.repairMessages = count(o, "repair_messages");
    summary.conflictMessages = count(o, "conflict_messages");
    summary.positiveMemoryCount = count(o, "positive_memory_count");
    summary.iLoveYouTotal = loveTotal(o.value(QStringLiteral("i_love_you")));
    return summary;
}

std::optional<QDateTime> momentOf(const QJsonValue& value)
{
    if (!value.isDouble())
        return std::nullopt;
    // The upper bound used below lies just under 2^63 (about 9.22e18), which keeps the cast to
    // qint64 within range. Zero and negative stamps count as no time.
    const double ms = value.toDouble();
    // Beyond the 64-bit range of milliseconds no time can be named.
    if (!std::isfinite(ms) || ms <= 0 || ms >= 9.2e18)
        return std::nullopt;
    // A fraction of a millisecond is dropped, so 1500.7 becomes 1500. The moment is held in UTC
    // and turned into local time only in meta().
    return QDateTime::fromMSecsSinceEpoch(qint64(std::floor(ms)), QTimeZone::utc());
}

MemoryLanePacket::Memory memoryOf(const QJsonObject& o)
{
    MemoryLanePacket::Memory memory;
    // A memory without an excerpt is kept, with empty text.
    memory.text = TextBound::bounded(text(o, "excerpt").value_or(QString()), MemoryLanePacket::excerptLimit);
    // "user" in any letter case is the user, and any other role is the other person. Without a
    // role isYou stays absent, and meta() then names nobody.
    if (const std::optional<QString> role = text(o, "sender_role"))
        memory.isYou = role->toLower() == QLatin1String("user");
    memory.at = momentOf(o.value(QStringLiteral("ts_ms")));
    memory.state = TextBound::bounded(text(o, "state"), MemoryLanePacket::noteLimit);
    memory.reference = TextBound::bounded(text(o, "message_id"), MemoryLanePacket::noteLimit);
    return memory;
}

// The list is read as a whole: one element that is not an object empties it. Past the first
// `memoryLimit` the elements are only checked to be objects.
QList<MemoryLanePacket::Memory> memoriesOf(const QJsonValue& value)
{
    if (!value.isArray())
        return {};
    const QJsonArray array = value.toArray();
    QList<MemoryLanePacket::Memory> memories;
    // The reservation is capped as well, so an oversized array does not claim room for elements
    // that are not kept.
    memories.reserve(std::min(array.size(), MemoryLanePacket::memoryLimit));
    for (const QJsonValue& element : array) {
        // Returning here drops the memories gathered so far: [{}, 3] gives an empty list, not one
        // memory.
        if (!element.isObject())
            return {};
        if (memories.size() < MemoryLanePacket::memoryLimit)
            memories.append(memoryOf(element.toObject()));
    }
    return memories;
}

std::optional<MemoryLanePacket::Range> rangeOf(const QJsonValue& timeline)
{
    if (!timeline.isObject())
        return std::nullopt;
    const QJsonValue value = timeline.toObject().value(QStringLiteral("range"));
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject o = value.toObject();
    // A range object is kept even when its days are missing; label() then gives nothing.
    return MemoryLanePacket::Range {TextBound::bounded(text(o, "start_day"), MemoryLanePacket::dayLimit),
        TextBound::bounded(text(o, "end_day"), MemoryLanePacket::dayLimit), count(o, "span_days"),
        count(o, "active_days")};
}

} // namespace

MemoryLanePacket MemoryLanePacket::fromJson(const QJsonValue& value)
{
    const QJsonObject o = JsonRead::object(value, "The memory lane");
    MemoryLanePacket packet;
    packet.summary = summaryOf(o.value(QStringLiteral("summary_stats")));
    packet.memories = memoriesOf(o.value(QStringLiteral("positive_memories")));
    packet.range = rangeOf(o.value(QStringLiteral("relationship_timeline")));
    return packet;
}

QList<MemoryLanePacket::Summary::Plate> MemoryLanePacket::Summary::plates() const
{
    struct Candidate
    {
        const char* name;
        std::optional<qint64> value;
        const char* unit;
    };
    const Candidate candidates[] = {
        {"Messages read", messageCountAnalyzed ? messageCountAnalyzed : messageCountTotal, "in this thread"},
        {"I love you", iLoveYouTotal, "times said"},
        {"Affection", affectionMessages, "messages"},
        {"Repair", repairMessages, "messages"},
        {"Days together", spanDays, "spanned"},
        {"Active days", activeDays, "with messages"},
    };
    QList<Plate> plates;
    for (const Candidate& candidate : candidates) {
        if (!candidate.value || *candidate.value < 1)
            continue;
        // The number follows from the rows already kept, so the sequence has no gaps: if only
        // Affection and Active days qualify, they become "01" and "02".
        plates.append({QString::asprintf("%02d", int(plates.size() + 1)), QString::fromUtf8(candidate.name),
            english().toString(*candidate.value), QString::fromUtf8(candidate.unit)});
    }
    return plates;
}

QString MemoryLanePacket::Memory::id() const
{
    // Built from the content alone, so reading the same reply again gives the same ids.
    return reference.value_or(QString()) + GoalText::clamped(text, 24);
}

QString MemoryLanePacket::Memory::meta(const QString& partner) const
{
    QStringList parts;
    // "You" needs no name, but the other person is left out when the partner name is empty, so
    // that the line does not begin with a bare separator.
    if (isYou && (*isYou || !partner.isEmpty()))
        parts.append(*isYou ? QStringLiteral("You") : partner);
    // The local time zone decides the day shown: a moment shortly after midnight UTC falls on the
    // previous day in New York.
    if (at)
        parts.append(english().toString(at->toLocalTime(), QStringLiteral("MMM d, yyyy")));
    return parts.join(QString::fromUtf8(" \u00B7 "));
}

std::optional<QString> MemoryLanePacket::Range::label() const
{
    if (!startDay || !endDay)
        return std::nullopt;
    return *startDay + QString::fromUtf8(" \u2192 ") + *endDay;
}

} // namespace qv
