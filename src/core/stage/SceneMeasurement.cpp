/*
 * Gives typed access to a scene's metrics object, which is kept whole and looked up again on each
 * call. read() is the gate: it checks the kind of object but not the fields inside, so an accepted
 * measurement can still answer none to any single question. The plain accessors go through
 * number(), text() and flag(), and the derived readings, such as the share, the source label and
 * the measured sentence, are built on those accessors. Nothing is cached, and no reading changes
 * the object.
 */
#include "core/stage/SceneMeasurement.h"

#include "core/stage/StageNumbers.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <QTimeZone>

namespace qv {

namespace {

bool isNonEmptyObject(const std::optional<JSONValue>& value)
{
    return value && value->isObject() && value->size() > 0;
}

// Gives none for a missing time, for one that doesn't round to a 64-bit integer and for one that
// QDateTime can't represent, so callers never receive an invalid date.
std::optional<QDateTime> instant(std::optional<double> ms)
{
    if (!ms)
        return std::nullopt;
    const std::optional<qint64> whole = StageNumbers::nearestWhole(*ms);
    if (!whole)
        return std::nullopt;
    const QDateTime moment = QDateTime::fromMSecsSinceEpoch(*whole, QTimeZone::utc());
    if (!moment.isValid())
        return std::nullopt;
    return moment;
}

// Zero, negative values and NaN all become none, which lets countedMessages() fall through to its
// next source.
std::optional<double> aboveZero(std::optional<double> x)
{
    return x && *x > 0 ? x : std::nullopt;
}

} // namespace

SceneMeasurement::SceneMeasurement(JSONValue raw)
    : m_raw(std::move(raw))
{
}

std::optional<SceneMeasurement> SceneMeasurement::read(const std::optional<JSONValue>& metrics)
{
    if (!metrics || !metrics->isObject())
        return std::nullopt;
    const bool versioned = metrics->string({u"schemaVersion"}).value_or(QString()).contains(u".v2");
    const std::optional<JSONValue> provenance = (*metrics)[u"provenance"];
    const bool sourced = provenance && provenance->string({u"source"});
    if (!versioned && !sourced)
        return std::nullopt;
    // An empty object counts as absent here. One of the two must have content, because the
    // headline figures other than the head-to-head pair come from them.
    if (!isNonEmptyObject((*metrics)[u"balance"]) && !isNonEmptyObject((*metrics)[u"peak"]))
        return std::nullopt;
    return SceneMeasurement(*metrics);
}

// Looks up a key inside a named part of the metrics. A missing part and a missing key both give
// none, so callers can't tell the two apart; text() and flag() work the same way.
std::optional<double> SceneMeasurement::number(QStringView part, QStringView key) const
{
    const std::optional<JSONValue> object = m_raw[part];
    return object ? object->number({key}) : std::nullopt;
}

std::optional<QString> SceneMeasurement::text(QStringView part, QStringView key) const
{
    const std::optional<JSONValue> object = m_raw[part];
    return object ? object->string({key}) : std::nullopt;
}

std::optional<bool> SceneMeasurement::flag(QStringView part, QStringView key) const
{
    const std::optional<JSONValue> object = m_raw[part];
    if (!object)
        return std::nullopt;
    const std::optional<JSONValue> value = (*object)[key];
    return value ? value->boolValue() : std::nullopt;
}

std::optional<double> SceneMeasurement::userCount() const
{
    return number(u"balance", u"userCount");
}

std::optional<double> SceneMeasurement::contactCount() const
{
    return number(u"balance", u"contactCount");
}

std::optional<double> SceneMeasurement::totalCount() const
{
    return number(u"balance", u"totalCount");
}

std::optional<double> SceneMeasurement::userSharePct() const
{
    if (const std::optional<double> share = number(u"balance", u"userSharePct"))
        return share;
    const std::optional<double> user = userCount();
    const std::optional<double> contact = contactCount();
    // Written as a negated comparison so that a NaN sum is refused along with zero and negative
    // ones. Counts of 30 and 10 give 75.
    if (!user || !contact || !(*user + *contact > 0))
        return std::nullopt;
    return *user / (*user + *contact) * 100;
}

std::optional<double> SceneMeasurement::shiftPct() const
{
    return number(u"balance", u"shiftPct");
}

std::optional<double> SceneMeasurement::baselineUserSharePct() const
{
    return number(u"balance", u"baselineUserSharePct");
}

bool SceneMeasurement::exact() const
{
    if (const std::optional<bool> stated = flag(u"provenance", u"exact"))
        return *stated;
    return flag(u"balance", u"exact").value_or(false);
}

// The prefix carries its own trailing space, so callers put it straight in front of a number.
QString SceneMeasurement::approx() const
{
    return exact() ? QString() : QStringLiteral("about ");
}

std::optional<QString> SceneMeasurement::roleLabel() const
{
    return text(u"window", u"roleLabel");
}

std::optional<QString> SceneMeasurement::windowLabel() const
{
    return text(u"window", u"label");
}

std::optional<QString> SceneMeasurement::windowRole() const
{
    return text(u"window", u"role");
}

std::optional<double> SceneMeasurement::startMs() const
{
    return number(u"window", u"startTsMs");
}

std::optional<double> SceneMeasurement::endMs() const
{
    return number(u"window", u"endTsMs");
}

std::optional<QDateTime> SceneMeasurement::start() const
{
    return instant(startMs());
}

std::optional<QDateTime> SceneMeasurement::end() const
{
    return instant(endMs());
}

std::optional<double> SceneMeasurement::peakCount() const
{
    return number(u"peak", u"totalCount");
}

std::optional<QString> SceneMeasurement::peakLabel() const
{
    return text(u"peak", u"label");
}

std::optional<double> SceneMeasurement::lowCount() const
{
    return number(u"low", u"totalCount");
}

std::optional<QString> SceneMeasurement::lowLabel() const
{
    return text(u"low", u"label");
}

// The label decides whether there is a critical moment at all. The direction may be missing, and a
// moment that doesn't say where it lies counts as outside the window.
std::optional<SceneMeasurement::Critical> SceneMeasurement::critical() const
{
    std::optional<QString> label = text(u"critical", u"label");
    if (!label)
        return std::nullopt;
    return Critical {
        .label = std::move(*label),
        .direction = text(u"critical", u"direction"),
        .inside = flag(u"critical", u"insideWindow").value_or(false),
    };
}

// Needs a label and both display texts, then drops pairs that carry no information. FindingFrame
// puts this pair ahead of every other headline, so whatever passes here leads the card.
std::optional<SceneMeasurement::HeadToHead> SceneMeasurement::headToHead() const
{
    const std::optional<QString> label = text(u"headToHead", u"label");
    std::optional<QString> you = text(u"headToHead", u"userDisplay");
    std::optional<QString> them = text(u"headToHead", u"contactDisplay");
    if (!label || !you || !them)
        return std::nullopt;
    // One "n/a" beside a real value is still a comparison; two are not.
    if (*you == u"n/a" && *them == u"n/a")
        return std::nullopt;
    const std::optional<double> youValue = number(u"headToHead", u"userValue");
    const std::optional<double> themValue = number(u"headToHead", u"contactValue");
    // A missing value counts as zero here. 0 against 3 is kept, while a pair with both values zero
    // or missing is dropped even if its display texts are filled.
    if ((!youValue || *youValue == 0) && (!themValue || *themValue == 0))
        return std::nullopt;
    // A score below 1 in magnitude is a fraction the service forgot to print as a percentage.
    if (text(u"headToHead", u"unit") == u"count_or_score" && youValue && themValue && std::fabs(*youValue) < 1
        && std::fabs(*themValue) < 1) {
        // Replaces the service's display texts: 0.42 and 0.3 become "42%" and "30%". Both values
        // are below 1 in magnitude, so the products stay within 100 and plainWhole always has a
        // result to dereference.
        you = *StageNumbers::plainWhole(*youValue * 100) + u'%';
        them = *StageNumbers::plainWhole(*themValue * 100) + u'%';
    }
    return HeadToHead {.label = *label, .you = std::move(*you), .them = std::move(*them)};
}

QList<SceneMeasurement::SeriesEntry> SceneMeasurement::series() const
{
    QList<SeriesEntry> entries;
    for (const JSONValue& item : m_raw.array({u"series"})) {
        const double you = item.number({u"user"}).value_or(0);
        const double them = item.number({u"contact"}).value_or(0);
        // An entry stays when it states a total, even if neither side is given and both read 0.
        // Without a total it needs a positive sum. The card's footer counts the entries that
        // remain as windows.
        if (!item.number({u"total"}) && !(you + them > 0))
            continue;
        entries.append(SeriesEntry {.label = item.string({u"label"}), .you = you, .them = them});
    }
    return entries;
}

std::optional<double> SceneMeasurement::countedMessages() const
{
    if (const std::optional<double> counted = aboveZero(number(u"provenance", u"countedMessageCount")))
        return counted;
    return aboveZero(totalCount());
}

// Compares the source in lower case. The exact flag changes the wording for the timeline and
// progression sources only, and a missing or unknown source gets the general label at the end.
QString SceneMeasurement::sourceLabel() const
{
    const QString source = text(u"provenance", u"source").value_or(QString()).toLower();
    const bool isExact = exact();
    if (source == u"canonical_timeline") {
        if (isExact)
            return QStringLiteral("Exact canonical timeline");
        // Reached only when the measurement isn't exact, so an exact timeline never mentions
        // mismatches.
        if (number(u"provenance", u"participantSplitMismatchCount").value_or(0) > 0)
            return QStringLiteral("Canonical timeline \u00B7 limited participant split");
        return QStringLiteral("Canonical timeline \u00B7 limited fidelity");
    }
    if (source == u"label_progression_v1")
        return isExact ? QStringLiteral("Full-history label progression") : QStringLiteral("Sampled label progression");
    if (source == u"family_timeline")
        return isExact ? QStringLiteral("Persisted family timeline") : QStringLiteral("Sampled family timeline");
    if (source == u"deterministic")
        return QStringLiteral("Counted measure");
    if (source == u"pattern-memory")
        return QStringLiteral("Sequence memory");
    if (source == u"taxonomy")
        return QStringLiteral("Taxonomy signal read");
    return QStringLiteral("Persisted report measurement");
}

// Builds one of two sentences: who carried the stretch when one side has 65% or more, otherwise
// how far your share moved. An even stretch without a notable shift gives none, and the card falls
// back to other text.
std::optional<QString> SceneMeasurement::measuredLine() const
{
    const std::optional<double> user = userCount();
    const std::optional<double> contact = contactCount();
    if (!user || !contact || !(*user + *contact > 0))
        return std::nullopt;
    const std::optional<qint64> share = StageNumbers::nearestWhole(*user / (*user + *contact) * 100);
    if (!share)
        return std::nullopt;
    // The larger side's share, taken from the rounded value so that the 65 test below agrees with
    // the printed number. Counts of 1 and 2 round your share to 33, which makes the lead 67. A
    // true share of 64.7 rounds to 65 and passes.
    const double leadShare = std::max(double(*share), 100.0 - double(*share));
    const std::optional<QString> lead = StageNumbers::plainWhole(leadShare);
    if (!lead)
        return std::nullopt;
    // A tie counts as yours, but its share of 50 never reaches the sentence that uses this.
    const bool youLead = *user >= *contact;

    // A shift too large to write as a whole number is no shift worth a sentence.
    std::optional<QString> points;
    // Uses the same 4-point threshold as the card's headline; smaller shifts leave points unset
    // and go unmentioned.
    if (const std::optional<double> shift = shiftPct(); shift && std::fabs(*shift) >= 4)
        points = StageNumbers::plainWhole(std::fabs(*shift));
    // Read only once points is set, so the default for a missing shift never shows.
    const bool up = shiftPct().value_or(0) > 0;

    // Counts of 30 and 10, not exact, with a shift of -12 give "You carried roughly 75% of this
    // stretch, and they answered. That is 12 points off this thread's own baseline." The second
    // sentence drops the sign, hence "off".
    if (leadShare >= 65) {
        QString line = (youLead ? QStringLiteral("You") : QStringLiteral("They")) + QStringLiteral(" carried ")
            + (exact() ? QString() : QStringLiteral("roughly ")) + *lead + QStringLiteral("% of this stretch, and ")
            + (youLead ? QStringLiteral("they") : QStringLiteral("you")) + QStringLiteral(" answered.");
        if (points)
            line += QStringLiteral(" That is ") + *points + QStringLiteral(" points off this thread's own baseline.");
        return line;
    }
    if (!points)
        return std::nullopt;
    // Here the direction matters: a shift of 6.4 reads "You are 6 points above your baseline
    // here."
    return QStringLiteral("You are ") + *points
        + (up ? QStringLiteral(" points above your baseline here. The effort moved.")
              : QStringLiteral(" points below your baseline here. They took it up."));
}

} // namespace qv
