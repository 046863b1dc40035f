/*
 * Turns the flow points of a report into line charts for its cinematic scenes, one optional
 * playback per scene. Points are read once, each measure becomes a pair of lines with one entry
 * per point, and the lines are smoothed and then shared where equal. These sets are built before
 * any scene is looked at, so a scene only normalises its id, picks a set and a config, and adds
 * its own title and subtitle. An id without a set of its own borrows the verdict set. Indexes tie
 * everything together: entry i of a line, of the timestamps and of the points is the same message.
 */
#include "core/charts/SceneSignalModel.h"

#include "core/charts/FlowPoint.h"
#include "core/charts/FlowReadings.h"
#include "core/sources/SourceText.h"
#include "core/stage/CinematicCopy.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include <QJsonArray>
#include <QJsonObject>

namespace qv {

namespace {

using Series = SignalLine;
using Profile = SceneSignalPlayback::Profile;
using Owner = SignalRibbon::Owner;
using Timestamps = QList<std::optional<QDateTime>>;

// The set under this key is built by hookRibbons, not from specs(), and a scene with this key is
// the one kind that receives time bands.
const QString kHook = QStringLiteral("hook");
// Fallback for scene ids the tables don't know. Both configs() and specs() must keep an entry
// under this key, or an unknown scene would have neither wording nor lines.
const QString kVerdict = QStringLiteral("verdict");

// The furthest a point's time may lie from 1970 and still be drawn on a calendar axis (about 273,000 years); anything
// beyond is a malformed value, not a date.
constexpr double kLatestMs = 8.64e15;

// log1p of seven days in minutes: a reply gap of a week or more reads 100.
constexpr double kWeekGapLog = 9.218407743053941;

// Rounds to two decimals: 33.333 becomes 33.33. The smoothing also uses it as a test, since a
// value that comes back unchanged is already in hundredths.
double hundredths(double value)
{
    return std::round(value * 100) / 100;
}

// A measure from 0 to 1 as a reading from 0 to 100 with two decimals.
double scaled(double x)
{
    // Written as a negated comparison so that a value that is not a number also gives 0, along
    // with zero and negatives.
    if (!(x > 0))
        return 0;
    // Multiplying by 10000 and dividing by 100 does the percentage and the two decimals in one
    // rounding: 0.12344 becomes 1234 and then 12.34. Anything above 1 reads 100.
    return std::round(std::min(x, 1.0) * 10000) / 100;
}

// A share in percent with two decimals: 1 of 3 gives 33.33. The total must be above zero, which
// the caller checks before it divides.
double percentOf(double part, double total)
{
    return std::clamp(std::round(part / total * 10000) / 100, 0.0, 100.0);
}

// The two lines of one measure. Both lists get one entry per flow point, and an entry without a
// value means that side has no reading there.
struct Sides
{
    Series you;
    Series them;
};

using Readings = FlowReadings;

// The bag's flow points as read when the report was decoded, or read now from its tree.
std::shared_ptr<const Readings> readPoints(const MetricsBag& metrics)
{
    // The caller holds the returned pointer for as long as it uses the readings, whichever branch
    // supplied them.
    if (const std::shared_ptr<const FlowReadings>& read = metrics.flowReadings())
        return read;
    // The result is not stored in the bag, so a second call would read the tree again; playbacks
    // therefore calls this once and passes the readings on.
    return std::make_shared<const Readings>(FlowReadings::read(metrics.raw()));
}

// Each side keeps its last reading; a point of unknown sender gives its reading to both.
Sides twoSided(const Readings& points, const FlowReadings::ReadingColumn& readings)
{
    Sides sides;
    const qsizetype n = points.size();
    // With no sender known, both sides take every reading: one line serves both.
    if (points.knowsNoSender()) {
        // The values are the points' own, with nothing carried forward, because every reading
        // belongs to both sides here.
        sides.you.reserve(n);
        for (qsizetype i = 0; i < n; ++i)
            sides.you.append(readings[i]);
        sides.them = sides.you;
        return sides;
    }
    sides.you.reserve(n);
    sides.them.reserve(n);
    std::optional<double> you;
    std::optional<double> them;
    // Both sides get an entry at every point, even when just one of them wrote it, which keeps the
    // lists aligned with the points. Senders you, partner, you with readings 10, 40, 20 give 10,
    // 10, 20 for you and nothing, 40, 40 for the partner.
    for (qsizetype i = 0; i < n; ++i) {
        const std::optional<FlowPoint::Role> role = points.role(i);
        if (!role || *role == FlowPoint::Role::you)
            you = readings[i];
        if (!role || *role == FlowPoint::Role::partner)
            them = readings[i];
        sides.you.append(you);
        sides.them.append(them);
    }
    return sides;
}

// Who restarts the conversation: the share of starts after long silences, from the first start of a known sender on.
Sides startsAfterGaps(const Readings& points)
{
    Sides sides;
    const qsizetype n = points.size();
    sides.you.reserve(n);
    sides.them.reserve(n);
    double youStarts = 0;
    double themStarts = 0;
    std::optional<double> you;
    std::optional<double> them;
    for (qsizetype i = 0; i < n; ++i) {
        const std::optional<FlowPoint::Role> role = points.role(i);
        const std::optional<double> tsMs = points.tsMs(i);
        // The first message opens the conversation, so it counts as a start whatever its time.
        bool start = i == 0;
        if (i > 0 && tsMs) {
            // A silence of 360 minutes, six hours, or more makes a start. It is measured against
            // the point directly before, and when either of the two has no time the gap can't make
            // one.
            if (const std::optional<double> before = points.tsMs(i - 1); before && (*tsMs - *before) / 60000 >= 360)
                start = true;
        }
        // A second message from the other person counts as a start however soon it comes. With you
        // first and the partner second the shares go from 100 and 0 to 50 and 50, so the opener
        // doesn't hold the whole share until the next long silence.
        if (i == 1 && role && points.role(0) && *role != *points.role(0))
            start = true;
        // A start by an unknown sender is counted for neither side, so it leaves the shares as
        // they were.
        if (start && role)
            (*role == FlowPoint::Role::you ? youStarts : themStarts) += 1;
        const double total = youStarts + themStarts;
        // Until a start has been counted both sides stay empty, which also keeps the division away
        // from a zero total. From then on both have a value: two starts against one read 66.67 and
        // 33.33.
        if (total >= 1) {
            you = percentOf(youStarts, total);
            them = percentOf(themStarts, total);
        }
        sides.you.append(you);
        sides.them.append(them);
    }
    return sides;
}

// How long the silence was that each message ended, on a log scale up to a week.
Sides replyGapLoad(const Readings& points)
{
    Sides sides;
    const qsizetype n = points.size();
    sides.you.reserve(n);
    sides.them.reserve(n);
    std::optional<double> you;
    std::optional<double> them;
    for (qsizetype i = 0; i < n; ++i) {
        const std::optional<double> tsMs = points.tsMs(i);
        // The first point has nothing before it, so no reading can appear before the second point.
        const std::optional<double> before = i > 0 ? points.tsMs(i - 1) : std::nullopt;
        if (tsMs && before) {
            const double gap = (*tsMs - *before) / 60000;
            // Messages with the same time, or out of time order, end no silence: the sides keep
            // the readings they had.
            if (gap > 0) {
                // The logarithm keeps short and long silences apart on one scale: an hour reads
                // 44.59, a day 78.9, and a week or more is capped at 100 by scaled.
                const double reading = scaled(std::log1p(gap) / kWeekGapLog);
                const std::optional<FlowPoint::Role> role = points.role(i);
                // The reading goes to whoever broke the silence; the other side carries its
                // earlier value on. An unknown sender gives it to both.
                if (!role || *role == FlowPoint::Role::you)
                    you = reading;
                if (!role || *role == FlowPoint::Role::partner)
                    them = reading;
            }
        }
        sides.you.append(you);
        sides.them.append(them);
    }
    return sides;
}

// Picks how a measure's lines are made. Two keys are worked out from senders and times alone; the
// others take the readings stored under the key. The names compared here must match the keys in
// specs(), or a timing measure would be looked up as a stored one.
Sides measured(const Readings& readings, const QString& key)
{
    if (key == u"initiationLoad")
        return startsAfterGaps(readings);
    if (key == u"responseGapLoad")
        return replyGapLoad(readings);
    return twoSided(readings, readings.byMeasure.value(key));
}

// Lines that hold the same values share one list: the ribbons of points without readings, or of a
// sender never known, are alike, and each is as long as the flow points.
class SharedLines
{
public:
    void share(Series& values)
    {
        // The hash is only a filter. Equality is still checked on the whole line, so two different
        // lines that happen to hash alike are not merged.
        const size_t hash = sampleHash(values);
        for (qsizetype i = 0; i < m_kept.size(); ++i) {
            // Equal lists that are one already compare at once.
            if (m_hashes[i] == hash && m_kept[i] == values) {
                // The caller's line is replaced by the kept one, so its own list can be released.
                // This must happen before the line is moved into a ribbon, or on the ribbon's line
                // itself.
                values = m_kept[i];
                return;
            }
        }
        m_kept.append(values);
        m_hashes.append(hash);
    }

    void share(Sides& sides)
    {
        share(sides.you);
        share(sides.them);
    }

private:
    // A hash of at most 64 values spread along the line: lines that differ nearly always differ
    // there, and a line is compared whole only with one that hashes alike.
    static size_t sampleHash(const Series& values)
    {
        const qsizetype n = values.size();
        // The step is a whole-number division and at least 1, so short lines are read in full and
        // the loop always advances. A line of 1000 values is read at every 15th.
        const qsizetype step = std::max<qsizetype>(1, n / 64);
        size_t hash = qHash(n);
        for (qsizetype i = 0; i < n; i += step) {
            const std::optional<double> value = values[i];
            // An absent reading adds a fixed number of its own, so where the gaps lie counts
            // towards the hash too.
            hash = QtPrivate::QHashCombine()(hash, value ? qHash(*value) : size_t(0x9e3779b9));
        }
        return hash;
    }

    // Parallel lists: entry i of the hashes belongs to entry i of the kept lines, so the two must
    // be appended to together.
    QList<Series> m_kept;
    QList<size_t> m_hashes;
};

// Spreads the opening scene's pooled readings over 5 … 95, so the crossing of its two pairs shows.
void stretch(QList<SignalRibbon>& ribbons)
{
    // One lowest and one highest value are taken over all the ribbons together. A range per ribbon
    // would move each line by a different amount and shift the places where they cross.
    std::optional<double> lo;
    std::optional<double> hi;
    qsizetype pooled = 0;
    for (const SignalRibbon& ribbon : ribbons) {
        for (const std::optional<double> value : ribbon.values) {
            if (!value)
                continue;
            lo = std::min(lo.value_or(*value), *value);
            hi = std::max(hi.value_or(*value), *value);
            ++pooled;
        }
    }
    // The count is tested first because both limits are empty when nothing was pooled. When all
    // readings are equal the range is zero, and the ribbons stay as they are instead of being
    // divided by it.
    if (pooled < 2 || !(*lo < *hi))
        return;
    for (SignalRibbon& ribbon : ribbons) {
        for (qsizetype i = 0; i < ribbon.values.size(); ++i) {
            // With a lowest reading of 20 and a highest of 60, a 30 becomes 10 / 40 × 90 + 5 =
            // 27.5, and the extremes land on 5 and 95. Absent readings stay absent.
            if (const std::optional<double> value = ribbon.values[i])
                ribbon.values.set(i, std::clamp(hundredths((*value - *lo) / (*hi - *lo) * 90 + 5), 5.0, 95.0));
        }
    }
}

QList<SignalRibbon> hookRibbons(const Readings& readings, SharedLines& lines)
{
    // Each pair is shared before its lines are moved into the ribbons below, as moving leaves
    // nothing to compare.
    Sides warm = twoSided(readings, readings.honeymoon);
    lines.share(warm);
    Sides hurt = twoSided(readings, readings.rupture);
    lines.share(hurt);
    const QString warmth = QStringLiteral("Flirting + warmth");
    const QString pressure = QStringLiteral("Hurt + conflict");
    QList<SignalRibbon> ribbons {
        {QStringLiteral("user-honeymoon-phase"), Owner::you, warmth, 0, std::move(warm.you)},
        {QStringLiteral("contact-honeymoon-phase"), Owner::them, warmth, 0, std::move(warm.them)},
        {QStringLiteral("user-rupture-pressure"), Owner::you, pressure, 1, std::move(hurt.you)},
        {QStringLiteral("contact-rupture-pressure"), Owner::them, pressure, 1, std::move(hurt.them)},
    };
    // Needs all four ribbons at once for a common range, and runs before the caller smooths them,
    // so the extremes that set the range are those of the readings themselves.
    stretch(ribbons);
    return ribbons;
}

Timestamps timestampsOf(const Readings& points)
{
    Timestamps timestamps;
    timestamps.reserve(points.size());
    for (qsizetype i = 0; i < points.size(); ++i) {
        const std::optional<double> tsMs = points.tsMs(i);
        // The limit also protects the conversion, because rounding a huge value to a 64-bit
        // integer has no defined result. A value that is not a number fails the comparison and is
        // left out as well. The point still gets an empty entry, so later timestamps keep their
        // index.
        if (tsMs && std::abs(*tsMs) <= kLatestMs)
            timestamps.append(QDateTime::fromMSecsSinceEpoch(qint64(std::llround(*tsMs)), Qt::UTC));
        else
            timestamps.append(std::nullopt);
    }
    return timestamps;
}

bool endsSentence(const QString& text)
{
    // Must come before the last character is read, since an empty string has none.
    if (text.isEmpty())
        return false;
    const QChar last = text.back();
    return last == u'.' || last == u'!' || last == u'?' || last == u'…';
}

// Report copy cleaned for display and closed as a sentence; nothing when cleaning leaves nothing.
std::optional<QString> sentence(const QString& copy)
{
    QString text = CinematicCopy::display(copy);
    if (text.isEmpty())
        return std::nullopt;
    // The check is made on the cleaned text, as cleaning may change how the copy ends.
    if (!endsSentence(text))
        text.append(u'.');
    return text;
}

bool hasText(const std::optional<QString>& text)
{
    return text && !text->isEmpty();
}

QString titleFor(const CinematicScene& scene, const SceneSignalModel::Config& config)
{
    // An unlocked title is taken from the scene's first metric binding; without a usable one the
    // config's title stands. Scenes with an unknown id use the verdict config, which is unlocked,
    // so they can get a title of their own this way.
    if (!config.lockTitle && !scene.metricBindings.isEmpty() && !scene.metricBindings.first().isEmpty())
        return MetricsBag::label(scene.metricBindings.first()) + QStringLiteral(" across the relationship");
    return config.title;
}

} // namespace

// Tables

const QHash<QString, QString>& SceneSignalModel::modelNativeToCanonical()
{
    // Keys must be in lower case, because canonicalSceneId lowers an id before looking it up. Each
    // value needs a config, and a set of lines from specs() or hookRibbons. Ids that are canonical
    // already need no entry: they pass through unchanged.
    static const QHash<QString, QString> map {
        {QStringLiteral("hook"), QStringLiteral("hook")},
        {QStringLiteral("origin_warmth"), QStringLiteral("early_warmth")},
        {QStringLiteral("turning_point"), QStringLiteral("point_of_no_return")},
        {QStringLiteral("contradiction_drift"), QStringLiteral("ownership_gap")},
        {QStringLiteral("fracture_point"), QStringLiteral("break_point")},
        {QStringLiteral("pursuit_withdraw"), QStringLiteral("pursuit_withdraw")},
        {QStringLiteral("repair_window"), QStringLiteral("pressure_balance")},
        {QStringLiteral("trajectory"), QStringLiteral("verdict")},
        {QStringLiteral("next_move"), QStringLiteral("what_now")},
        {QStringLiteral("missing_context"), QStringLiteral("intimacy_window")},
    };
    return map;
}

// Wording and profile per canonical scene id. The subtitle here is a last resort, shown when
// subtitle() finds nothing to say about the scene, while the note is passed on as it is and may be
// absent, as for the verdict.
const QHash<QString, SceneSignalModel::Config>& SceneSignalModel::configs()
{
    // The fields are given by position: title, subtitle, note, whether the title is locked, and
    // profile. A new field in the middle of Config would shift the entries.
    static const QHash<QString, Config> table {
        {QStringLiteral("hook"),
            {QStringLiteral("Honeymoon phase vs rupture pressure"),
                QStringLiteral("Where the honeymoon-phase lines stop leading and the "
                               "rupture-pressure lines take over."),
                QStringLiteral("When warmth keeps leading after conflict, the "
                               "relationship has room to recover. When "
                               "rupture pressure takes over, ordinary exchanges start "
                               "carrying the weight of the "
                               "unresolved hurt."),
                true, Profile::standard}},
        {QStringLiteral("early_warmth"),
            {QStringLiteral("Empathy statement progression"),
                QStringLiteral("Who named feelings, reflected impact, or tried to make "
                               "the other person feel "
                               "understood."),
                QStringLiteral("The side offering more understanding language is doing "
                               "more of the emotional "
                               "translation. A widening split here often makes later "
                               "repair feel one-sided."),
                true, Profile::taxonomyContrast}},
        {QStringLiteral("ownership_gap"),
            {QStringLiteral("DARVO and blame-shift pressure"),
                QStringLiteral("Who redirected responsibility, flipped the harm, or "
                               "made the repair harder to locate."),
                QStringLiteral("When responsibility keeps moving away from the "
                               "original hurt, repair turns into an "
                               "argument about who should carry the blame."),
                true, Profile::taxonomyContrast}},
        {QStringLiteral("intimacy_window"),
            {QStringLiteral("Who starts after the pause"),
                QStringLiteral("Which side reopens the thread after long gaps instead "
                               "of letting the silence stand."),
                QStringLiteral("Who restarts the conversation after silence shows who "
                               "is carrying the return to "
                               "contact. Repeated imbalance here can make closeness "
                               "feel maintained by one person."),
                true, Profile::taxonomyContrast}},
        {QStringLiteral("break_point"),
            {QStringLiteral("Escalation statements"),
                QStringLiteral("Where the language gets sharper, more blaming, or "
                               "harder to repair."),
                QStringLiteral("Sharper language raises the cost of every later "
                               "repair. The important shift is whether "
                               "heat settles quickly or becomes the new baseline."),
                true, Profile::taxonomyContrast}},
        {QStringLiteral("point_of_no_return"),
            {QStringLiteral("Insults and verbal abuse pressure"),
                QStringLiteral("Who used contempt, direct criticism, name-calling, "
                               "hostile mocking, or threat-like "
                               "language."),
                QStringLiteral("Direct harmful language changes what repair has to do. "
                               "Reassurance matters less until "
                               "the wording that caused the damage actually stops."),
                true, Profile::taxonomyContrast}},
        {QStringLiteral("pursuit_withdraw"),
            {QStringLiteral("De-escalation statements"),
                QStringLiteral("Who softened the moment, clarified, repaired, reset, "
                               "or moved the thread back toward "
                               "steadiness."),
                QStringLiteral("The side doing more softening is carrying more of the return to "
                               "safety. Repair becomes "
                               "fragile when that effort repeatedly falls to one person."),
                true, Profile::taxonomyContrast}},
        {QStringLiteral("pressure_balance"),
            {QStringLiteral("Boundaries versus control pressure"),
                QStringLiteral("Whether closeness still looked respectful, or started "
                               "feeling managed and one-sided."),
                QStringLiteral("Boundary respect and control pressure stopped pointing "
                               "in the same direction here. When "
                               "respect falls behind pressure, closeness starts "
                               "carrying leverage instead of safety."),
                true, Profile::taxonomyContrast}},
        {QStringLiteral("verdict"),
            {QStringLiteral("Repair readiness"),
                QStringLiteral("How ready each side looked for repair instead of more drift."), std::nullopt, false,
                Profile::standard}},
        {QStringLiteral("what_now"),
            {QStringLiteral("Reply gaps only"),
                QStringLiteral("Who reappears after the longer silences, shown as "
                               "timing pressure instead of message "
                               "content."),
                QStringLiteral("Longer silences set the emotional tempo even when the "
                               "words stay calm. Who repeatedly "
                               "returns after the pause shows where the reconnection "
                               "load is landing."),
                false, Profile::standard}},
    };
    return table;
}

// Which measures each scene draws. The hook is absent because its lines come from pooled readings
// and are stretched. A measure's place in its list becomes the number on its two ribbons, so
// reordering the pressure_balance measures would renumber them.
const QList<SceneSignalModel::Spec>& SceneSignalModel::specs()
{
    static const QList<Spec> table {
        {QStringLiteral("early_warmth"),
            {{QStringLiteral("empathyStatements"), QStringLiteral("empathy-statements"),
                QStringLiteral("Empathy statements")}}},
        {QStringLiteral("ownership_gap"),
            {{QStringLiteral("darvoPressure"), QStringLiteral("darvo-pressure"),
                QStringLiteral("DARVO / blame-shift")}}},
        {QStringLiteral("intimacy_window"),
            {{QStringLiteral("initiationLoad"), QStringLiteral("initiation-load"),
                QStringLiteral("Starts after gaps")}}},
        {QStringLiteral("break_point"),
            {{QStringLiteral("escalationStatements"), QStringLiteral("escalation-statements"),
                QStringLiteral("Escalation statements")}}},
        {QStringLiteral("point_of_no_return"),
            {{QStringLiteral("verbalAbusePressure"), QStringLiteral("verbal-abuse-pressure"),
                QStringLiteral("Insults / verbal abuse")}}},
        {QStringLiteral("pursuit_withdraw"),
            {{QStringLiteral("deescalationStatements"), QStringLiteral("deescalation-statements"),
                QStringLiteral("De-escalation statements")}}},
        {QStringLiteral("pressure_balance"),
            {{QStringLiteral("consentRespect"), QStringLiteral("consent-respect"),
                 QStringLiteral("Boundaries respected")},
                {QStringLiteral("controlPressure"), QStringLiteral("control-pressure"),
                    QStringLiteral("Control pressure")}}},
        {QStringLiteral("verdict"),
            {{QStringLiteral("repairReadiness"), QStringLiteral("repair-readiness"),
                QStringLiteral("Repair readiness")}}},
        {QStringLiteral("what_now"),
            {{QStringLiteral("responseGapLoad"), QStringLiteral("response-gap-load"),
                QStringLiteral("Reply gap load")}}},
    };
    return table;
}

QString SceneSignalModel::canonicalSceneId(QStringView id)
{
    // Trimmed and lowered before the lookup: " Trajectory " gives "verdict". An id outside the map
    // is returned in this cleaned form, and the playback carries it as its scene key.
    const QString trimmed = SourceText::trimmedSpacesAndTabs(id).toLower();
    return modelNativeToCanonical().value(trimmed, trimmed);
}

// Steps

SignalRibbon SceneSignalModel::smoothed(const SignalRibbon& ribbon)
{
    // Applies twice: to the ribbon as a whole, and below to each unbroken run of readings inside
    // it.
    constexpr qsizetype shortest = 18;
    const Series& values = ribbon.values;
    const qsizetype n = values.size();
    if (n < shortest)
        return ribbon;
    // The reach on each side follows the length of the whole ribbon, gaps included, not that of a
    // run: 100 points give 4, and 420 or more give 7.
    const qsizetype r = n < 48 ? 3 : n < 120 ? 4 : n < 240 ? 5 : n < 420 ? 6 : 7;

    // Weights r + 1 − |k − j| for k − j from −r to r.
    std::vector<double> weight(size_t(2 * r + 1));
    // A triangle that peaks at the point itself: for r = 3 the weights are 1, 2, 3, 4, 3, 2, 1.
    for (qsizetype d = -r; d <= r; ++d)
        weight[size_t(d + r)] = double(r + 1 - (d < 0 ? -d : d));

    // The result shares the ribbon's values until one of them changes.
    SignalRibbon result = ribbon;
    // A copy of the run's original readings. Averages are taken from it and written to the result,
    // so a point already smoothed doesn't feed into the next one.
    std::vector<double> run;
    qsizetype a = 0;
    while (a < n) {
        // Runs are bounded by absent readings, so an average never reaches across a gap and a gap
        // is never filled.
        if (!values[a]) {
            ++a;
            continue;
        }
        qsizetype b = a;
        while (b < n && values[b])
            ++b;
        const qsizetype length = b - a;
        if (length >= shortest) {
            run.resize(size_t(length));
            for (qsizetype k = 0; k < length; ++k)
                run[size_t(k)] = *values[a + k];
            // A reading in hundredths whose whole window holds its own value keeps it (the average
            // of a value is that value, within rounding the hundredths take away): a long run of
            // one reading is passed in one step per point.
            qsizetype sameFrom = 0;
            qsizetype sameTo = 0; // [sameFrom, sameTo) holds run[j]'s value
            bool inHundredths = false;
            // The first and last readings of a run are left as they are, so a line still begins
            // and ends on its true values.
            for (qsizetype j = 1; j < length - 1; ++j) {
                // The block of equal values is searched anew only once j has left the last one,
                // which keeps the cost of a long flat run to one pass.
                if (j >= sameTo) {
                    sameFrom = j;
                    while (sameFrom > 0 && run[size_t(sameFrom - 1)] == run[size_t(j)])
                        --sameFrom;
                    sameTo = j + 1;
                    while (sameTo < length && run[size_t(sameTo)] == run[size_t(j)])
                        ++sameTo;
                    inHundredths = hundredths(run[size_t(j)]) == run[size_t(j)];
                }
                // A value with more decimals can't be skipped, even on a flat stretch, because the
                // formula below would round it to hundredths.
                if (inHundredths && sameFrom <= std::max<qsizetype>(0, j - r) && std::min(j + r, length - 1) < sameTo)
                    continue;
                double sum = 0;
                double weights = 0;
                const qsizetype last = std::min(j + r, length - 1);
                // Near the ends of a run the window is cut short, and dividing by the weights
                // actually used keeps the average level. For j = 1 and r = 3 they are 3, 4, 3, 2,
                // 1, or 13 in all.
                for (qsizetype k = std::max<qsizetype>(0, j - r); k <= last; ++k) {
                    const double w = weight[size_t(k - j + r)];
                    sum += w * run[size_t(k)];
                    weights += w;
                }
                // Keeps 24% of the reading and takes 76% from the average. A lone 16 among zeros
                // with r = 3 averages 64 / 16 = 4, so it becomes 3.84 + 3.04 = 6.88, and each
                // direct neighbour rises to 2.28.
                const double next = hundredths(0.24 * run[size_t(j)] + 0.76 * (sum / weights));
                // Skipping an equal value avoids a needless write, which would give the result a
                // list of its own.
                if (next == run[size_t(j)])
                    continue;
                result.values.set(a + j, next);
            }
        }
        // Since the reading at a was present, b lies beyond it and the loop moves on even when the
        // run was too short to smooth.
        a = b;
    }
    return result;
}

QString SceneSignalModel::subtitle(const CinematicScene& scene, const Config& config, const Timestamps& timestamps)
{
    QStringList sentences;
    std::optional<QString> summary;
    // The scene's own summary comes first. If it is missing, or cleaning leaves nothing of it, the
    // general sentence steps in, but only when at least one point has a usable time.
    if (scene.sceneMetrics) {
        if (const std::optional<QString> line = scene.sceneMetrics->string({u"summaryLine"}))
            summary = sentence(*line);
    }
    if (summary) {
        sentences.append(*summary);
    } else if (std::any_of(timestamps.cbegin(), timestamps.cend(), [](const auto& when) { return when.has_value(); })) {
        sentences.append(QStringLiteral("Progression across the full thread, from the first "
                                        "usable window to the latest one."));
    }
    if (scene.turningPoint) {
        const TurningPoint& turn = *scene.turningPoint;
        // The label is set into a sentence as written, whereas the verdict is cleaned and closed
        // by sentence() and may drop out.
        if (hasText(turn.windowLabel))
            sentences.append(QStringLiteral("Turning point window: ") + *turn.windowLabel + u'.');
        if (hasText(turn.verdict)) {
            if (const std::optional<QString> verdict = sentence(*turn.verdict))
                sentences.append(*verdict);
        }
    }
    // The second binding is named here because the first may already serve as the title.
    if (scene.metricBindings.size() > 1) {
        sentences.append(
            QStringLiteral("Cross-check against ") + MetricsBag::label(scene.metricBindings.at(1)).toLower() + u'.');
    }
    if (sentences.isEmpty())
        return config.subtitle;
    return sentences.join(u' ');
}

QList<SignalBand> SceneSignalModel::hookBands(const Timestamps& timestamps)
{
    std::optional<QDateTime> first;
    std::optional<QDateTime> last;
    qsizetype dated = 0;
    // Looks for the earliest and latest time instead of taking the two ends of the list, so points
    // without a time or out of order do no harm.
    for (const std::optional<QDateTime>& when : timestamps) {
        if (!when)
            continue;
        ++dated;
        if (!first || *when < *first)
            first = when;
        if (!last || *when > *last)
            last = when;
    }
    // Bands need a span of time. The count is tested first, as neither end is set when no point is
    // dated.
    if (dated < 2 || !(*last > *first))
        return {};

    // Both borders are held at the last date, so a short thread squeezes the later bands to
    // nothing. A thread of 200 days gives a band to day 183, one from there to day 200, and an
    // empty third.
    const QDateTime a = std::min(*last, first->addSecs(15'811'200)); // 183 days
    const QDateTime b = std::min(*last, first->addSecs(31'536'000)); // 365 days
    const QList<SignalBand> candidates {
        {QStringLiteral("0–6 months · below 25%"), *first, a, SignalBand::Tone::risk},
        {QStringLiteral("6–12 months · stabilizing"), a, b, SignalBand::Tone::watch},
        {QStringLiteral("12+ months · 90% range"), b, *last, SignalBand::Tone::strength},
    };
    QList<SignalBand> bands;
    for (const SignalBand& band : candidates) {
        // Drops the bands squeezed to nothing: a thread of 100 days keeps just the first.
        if (band.end > band.start)
            bands.append(band);
    }
    return bands;
}

// Assembly

QList<std::optional<SceneSignalPlayback>> SceneSignalModel::playbacks(
    const MetricsBag& metrics, const QList<CinematicScene>& scenes)
{
    // One slot per scene, in the order of the scenes. A slot left empty means that scene has no
    // signal chart, so callers can match by index.
    QList<std::optional<SceneSignalPlayback>> result(scenes.size());
    if (scenes.isEmpty())
        return result;
    // This pointer keeps the readings alive; the reference below is valid only while it is held.
    const std::shared_ptr<const Readings> read = readPoints(metrics);
    const Readings& readings = *read;
    if (readings.size() < 2)
        return result;

    const Timestamps timestamps = timestampsOf(readings);

    // The lines as drawn are shared across scenes; the lines before smoothing only within one scene's
    // set, so that none outlives its set.
    SharedLines drawn;
    QHash<QString, QList<SignalRibbon>> ribbonsByScene;
    {
        SharedLines raw;
        QList<SignalRibbon> hook = hookRibbons(readings, raw);
        // Smoothed first and shared afterwards, because sharing compares finished lines. Ribbons
        // that were alike before smoothing come out alike and end up on one list again.
        for (SignalRibbon& ribbon : hook) {
            ribbon = smoothed(ribbon);
            drawn.share(ribbon.values);
        }
        ribbonsByScene.insert(kHook, hook);
    }

    for (const Spec& spec : specs()) {
        SharedLines raw;
        QList<SignalRibbon> ribbons;
        for (qsizetype i = 0; i < spec.metrics.size(); ++i) {
            const Spec::Metric& measure = spec.metrics[i];
            Sides sides = measured(readings, measure.key);
            // Has to come before the two appends, which move the lines out of the pair.
            raw.share(sides);
            ribbons.append(
                {QStringLiteral("you-") + measure.slug, Owner::you, measure.label, int(i), std::move(sides.you)});
            ribbons.append(
                {QStringLiteral("partner-") + measure.slug, Owner::them, measure.label, int(i), std::move(sides.them)});
        }
        for (SignalRibbon& ribbon : ribbons) {
            ribbon = smoothed(ribbon);
            drawn.share(ribbon.values);
        }
        ribbonsByScene.insert(spec.scene, ribbons);
    }

    // Whether a scene's ribbons can be read on both sides, once per set of ribbons: a report may
    // narrate thousands of scenes over a handful of sets, each as long as the flow points.
    QHash<QString, bool> readableByScene;
    // Each side needs a ribbon with at least two readings, but not of the same measure: in a set
    // of two measures, one may serve you and the other the partner.
    for (auto it = ribbonsByScene.cbegin(); it != ribbonsByScene.cend(); ++it) {
        const QList<SignalRibbon>& ribbons = it.value();
        const auto readable = [&ribbons](Owner owner) {
            return std::any_of(ribbons.cbegin(), ribbons.cend(),
                [owner](const SignalRibbon& ribbon) { return ribbon.owner == owner && ribbon.finiteCount() >= 2; });
        };
        readableByScene.insert(it.key(), readable(Owner::you) && readable(Owner::them));
    }

    const QHash<QString, Config>& table = configs();
    for (qsizetype s = 0; s < scenes.size(); ++s) {
        const CinematicScene& scene = scenes[s];
        const QString key = canonicalSceneId(scene.id);
        // An unknown scene takes the verdict's wording, and the next line gives it the verdict's
        // ribbons on the same terms, while its playback still carries its own key.
        const Config& config = table.contains(key) ? table[key] : table[kVerdict];
        const QString& drawn = ribbonsByScene.contains(key) ? key : kVerdict;
        // The slot stays empty when the chosen set can't be read on both sides. A set that isn't
        // there counts as unreadable too, so the lookup below finds an existing entry.
        if (!readableByScene.value(drawn))
            continue;
        const QList<SignalRibbon>& ribbons = ribbonsByScene[drawn];

        SceneSignalPlayback playback;
        playback.sceneKey = key;
        playback.title = titleFor(scene, config);
        playback.subtitle = subtitle(scene, config, timestamps);
        playback.note = config.note;
        playback.timestamps = timestamps;
        playback.ribbons = ribbons;
        // Tests the scene's own key and not the set it draws, so the bands go to the hook scene
        // alone.
        if (key == kHook)
            playback.bands = hookBands(timestamps);
        playback.profile = config.profile;
        result[s] = std::move(playback);
    }
    return result;
}

} // namespace qv
