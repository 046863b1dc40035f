/*
 * Builds large JSON replies out of a small sample reply. The main function, reply, simulates one
 * list of days that ends on the sample's last day, then derives the timeline, label progression,
 * flow points, excerpts, episodes and totals from that list, so the parts agree with each other.
 * The functions whose names start with "with" each parse the sample and stretch or swap chosen
 * parts, leaving the rest as it came. Qt's JSON objects are values, so what is read out of a
 * parent is a copy: each change has to be inserted back level by level, innermost first, before
 * the document is written. Sections that need variety run a generator on a fixed seed of their
 * own, so extra draws in one do not shift the others.
 */
#include "LargeReport.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

namespace qv::largereport {

namespace {

// Days are cut in UTC, where no day is longer or shorter for daylight saving, so a fixed length is
// enough.
constexpr qint64 dayMs = 86'400'000;

// A small seeded generator (splitmix64), so the same shape gives the same bytes on every machine.
class Random
{
public:
    explicit Random(quint64 seed)
        : state_(seed)
    {
    }

    // Each call steps the state by an odd constant and scrambles a copy of it. The unsigned
    // arithmetic is meant to wrap.
    quint64 next()
    {
        quint64 z = (state_ += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }
    // In [0, 1).
    double uniform() { return double(next() >> 11) / double(1ULL << 53); }
    // In 0 to n - 1. The floor of 1 keeps the modulo from dividing by zero, so n of 0 or less
    // gives 0 and still uses up one draw.
    int below(int n) { return int(next() % quint64(std::max(1, n))); }
    // The list must not be empty: a size of 0 still yields index 0. Works on plain arrays as well
    // as containers, through std::size.
    template <typename List> const auto& pick(const List& list) { return list[size_t(below(int(std::size(list))))]; }

private:
    // The whole of the generator's progress. A helper that draws must take the generator by
    // reference, or the caller would go on to repeat the same values.
    quint64 state_;
};

// Scales up, rounds and scales back: 0.12345 with 3 digits becomes 123.45, then 123, then 0.123.
// This keeps the numbers in the JSON short.
double rounded(double value, int digits = 3)
{
    const double scale = std::pow(10.0, digits);
    return std::round(value * scale) / scale;
}

// One day of the simulated history.
struct Day
{
    // Milliseconds since the Unix epoch at which the day begins. The day runs up to, but not
    // including, startMs + dayMs.
    qint64 startMs = 0;
    // Messages sent by each side that day. Both are 0 on a quiet day.
    int you = 0;
    int them = 0;
    // Warmth, repair, conflict, withdrawal, vulnerability, planning, curiosity, for each side.
    std::array<double, 7> youSignals {};
    // Either side's signals are all 0 when that side sent nothing, so they only carry meaning next
    // to the message count.
    std::array<double, 7> themSignals {};
};

// The position in this list is the index into every signal array, the starting values in simulate
// included. Reordering it alone would put values under the wrong names.
const std::array<const char*, 7> signalNames {
    "warmth", "repair", "conflict", "withdrawal", "vulnerability", "planning", "curiosity"};

// Ten years of a relationship: slow seasons of closeness and strain, a weekly rhythm, holidays
// and quiet spells, with each person's signals drifting on their own.
std::vector<Day> simulate(int count, qint64 lastDayMs)
{
    // The sequence is shared by all days and signals, so adding, dropping or moving a draw in the
    // loop changes everything generated after it.
    Random random(20250629);
    // A negative count is treated as 0 and gives an empty list.
    std::vector<Day> days(size_t(std::max(0, count)));
    // Starting levels in the order of signalNames: warmth 0.5, repair 0.1, conflict 0.05 and so
    // on. Both sides start equal and drift apart from the first day.
    std::array<double, 7> you {0.5, 0.1, 0.05, 0.05, 0.1, 0.1, 0.15};
    std::array<double, 7> them = you;
    for (int i = 0; i < count; ++i) {
        Day& day = days[size_t(i)];
        // Oldest day first. With a count of 3, the days start two days before lastDayMs, one day
        // before it, and on it.
        day.startMs = lastDayMs - qint64(count - 1 - i) * dayMs;
        const double years = i / 365.25;
        // The product of sine and cosine stays within -1 and 1, so the season stays between 0.1
        // and 1.0. The two different speeds keep the waves from repeating in step.
        const double season = 0.55 + 0.45 * std::sin(years * 1.7) * std::cos(years * 0.6);
        // Day 0 gives (0 + 4) % 7 = 4 for Thursday, which makes Sunday 0 and Saturday 6.
        const int weekday = int((day.startMs / dayMs + 4) % 7); // 1970-01-01 was a Thursday
        const double weekly = weekday >= 5 ? 1.25 : 1.0;
        // A silent day has a 6% chance at the height of a season (1.0) and 15% at its lowest
        // (0.1), so gaps gather in the strained stretches.
        const bool quiet = random.uniform() < 0.06 + 0.1 * (1 - season);
        // At most 22 * 1.0 * 1.25 = 27.5. A mean of 0 makes both counts below come out as 0.
        const double mean = quiet ? 0 : 22 * season * weekly;
        // This side writes 0.4 to 0.8 of the mean and the other 0.35 to 0.75, so a busy day tops
        // out at 22 messages against 21.
        day.you = int(std::round(mean * (0.4 + 0.4 * random.uniform())));
        day.them = int(std::round(mean * (0.35 + 0.4 * random.uniform())));
        for (size_t s = 0; s < you.size(); ++s) {
            // A random walk: each day moves a signal by at most 0.03 either way, held within 0 and
            // 1. It also moves on days without messages, so after a gap the signals resume from a
            // drifted level.
            you[s] = std::clamp(you[s] + (random.uniform() - 0.5) * 0.06, 0.0, 1.0);
            them[s] = std::clamp(them[s] + (random.uniform() - 0.5) * 0.06, 0.0, 1.0);
            // Only the reported value is rounded or zeroed. The walk keeps its full precision and
            // carries on from there.
            day.youSignals[s] = day.you ? rounded(you[s]) : 0;
            day.themSignals[s] = day.them ? rounded(them[s]) : 0;
        }
    }
    return days;
}

// QJsonObject sorts its keys, so the output is in alphabetical order whatever the order of
// signalNames.
QJsonObject signalsOf(const std::array<double, 7>& values)
{
    QJsonObject out;
    for (size_t s = 0; s < values.size(); ++s)
        out.insert(QLatin1String(signalNames[s]), values[s]);
    return out;
}

// Read in UTC, like the other date helpers here, so the label does not depend on the machine's
// time zone.
QString dayLabel(qint64 ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).date().toString(QStringLiteral("MMM d, yyyy"));
}

QString isoDate(qint64 ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).date().toString(Qt::ISODate);
}

// Full timestamp with milliseconds and a trailing Z for UTC, such as 2025-06-29T09:00:00.000Z.
QString isoTime(qint64 ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(Qt::ISODateWithMs);
}

// A bucket as the service sends it, over `first` to `last` days inclusive.
QJsonObject bucket(const std::vector<Day>& days, size_t first, size_t last, int index, const QString& label)
{
    int you = 0;
    int them = 0;
    std::array<double, 7> youSignals {};
    std::array<double, 7> themSignals {};
    // Needs first <= last and last below days.size(), as both ends are read directly.
    for (size_t d = first; d <= last; ++d) {
        you += days[d].you;
        them += days[d].them;
        for (size_t s = 0; s < youSignals.size(); ++s) {
            // Weights each day's signal by that side's messages, so a busy day counts for more.
            // Ten messages at 0.2 and thirty at 0.4 give (2 + 12) / 40 = 0.35, not the plain
            // average of 0.3.
            youSignals[s] += days[d].youSignals[s] * days[d].you;
            themSignals[s] += days[d].themSignals[s] * days[d].them;
        }
    }
    for (size_t s = 0; s < youSignals.size(); ++s) {
        // Divides the weighted sum by the messages to get the mean. A side that was silent for the
        // whole span gets 0 rather than a division by zero.
        youSignals[s] = you ? rounded(youSignals[s] / you) : 0;
        themSignals[s] = them ? rounded(themSignals[s] / them) : 0;
    }
    const qint64 start = days[first].startMs;
    // The end is exclusive: it is the start of the following day, so consecutive buckets meet
    // without a gap. reply relies on this when it reads the sample's last bucket.
    const qint64 end = days[last].startMs + dayMs;
    // The times go in as doubles, which hold millisecond timestamps exactly, and under two pairs
    // of names with the same values.
    return QJsonObject {{"index", index}, {"start", double(start)}, {"end", double(end)},
        {"start_ts_ms", double(start)}, {"end_ts_ms", double(end)}, {"label", label}, {"message_count", you + them},
        {"participant_message_count", QJsonObject {{"sent", you}, {"received", them}}},
        {"participant_signals", QJsonObject {{"sent", signalsOf(youSignals)}, {"received", signalsOf(themSignals)}}}};
}

// One bucket per simulated day, silent days included, so the index is also the position in the day
// list.
QJsonArray dailyBuckets(const std::vector<Day>& days)
{
    QJsonArray out;
    for (size_t d = 0; d < days.size(); ++d)
        out.append(bucket(days, d, d, int(d), dayLabel(days[d].startMs)));
    return out;
}

QJsonArray weeklyBuckets(const std::vector<Day>& days)
{
    QJsonArray out;
    // Weeks are counted in sevens from the first day, not by the calendar. Ten days give one
    // bucket for days 0 to 6 and a short one for days 7 to 9.
    for (size_t first = 0; first < days.size(); first += 7) {
        // The subtraction cannot wrap around, because an empty day list never enters the loop.
        const size_t last = std::min(days.size() - 1, first + 6);
        out.append(
            bucket(days, first, last, int(out.size()), QStringLiteral("Week of ") + dayLabel(days[first].startMs)));
    }
    return out;
}

QJsonArray numbers(const std::vector<double>& values)
{
    QJsonArray out;
    for (double value : values)
        out.append(value);
    return out;
}

// The label progression over every day: the sample's labels, each at a rate that drifts for each
// person, counted against the day's messages.
QJsonObject labelProgression(const std::vector<Day>& days, const QJsonObject& sample)
{
    Random random(7);
    // The names come from the sample's series, sorted by key. A sample without a series yields no
    // labels and leaves the lists below empty.
    const QStringList labels = sample.value("series").toObject().keys();
    QJsonArray x;
    QJsonArray windowCounts;
    QJsonArray youCounts;
    QJsonArray partnerCounts;
    // These lists set the shared axis: every per-label list built further down has one value for
    // each entry of x, in the same order.
    for (const Day& day : days) {
        x.append(isoDate(day.startMs));
        windowCounts.append(day.you + day.them);
        youCounts.append(day.you);
        partnerCounts.append(day.them);
    }
    QJsonObject series;
    QJsonObject counts;
    QJsonObject youRates;
    QJsonObject partnerRates;
    QJsonObject youLabelCounts;
    QJsonObject partnerLabelCounts;
    QJsonArray labelRows;
    const QJsonArray sampleLabels = sample.value("labels").toArray();
    for (const QString& label : labels) {
        const size_t n = days.size();
        std::vector<double> rate(n), count(n), youRate(n), themRate(n), youCount(n), themCount(n);
        // Each side starts by using the label in 2% to 17% of its messages, drawn afresh for every
        // label.
        double youBase = 0.02 + 0.15 * random.uniform();
        double themBase = 0.02 + 0.15 * random.uniform();
        int youTotal = 0;
        int themTotal = 0;
        for (size_t d = 0; d < n; ++d) {
            // The rate drifts by at most 0.005 a day and stays within 0 and 0.4.
            youBase = std::clamp(youBase + (random.uniform() - 0.5) * 0.01, 0.0, 0.4);
            themBase = std::clamp(themBase + (random.uniform() - 0.5) * 0.01, 0.0, 0.4);
            // The day's factor lies between 0.5 and 1.5, so at most 0.4 * 1.5 = 60% of a side's
            // messages carry the label. After rounding, the count still cannot exceed the messages
            // sent.
            const int you = int(std::round(days[d].you * youBase * (0.5 + random.uniform())));
            const int them = int(std::round(days[d].them * themBase * (0.5 + random.uniform())));
            const int total = days[d].you + days[d].them;
            youCount[d] = you;
            themCount[d] = them;
            count[d] = you + them;
            // The joint rate is taken over both sides' messages. With 1 labelled out of 10 and 4
            // out of 20, it is 5 / 30 = 0.167, while the sides have 0.1 and 0.2. Days without
            // messages get 0.
            rate[d] = total ? rounded(double(you + them) / total) : 0;
            youRate[d] = days[d].you ? rounded(double(you) / days[d].you) : 0;
            themRate[d] = days[d].them ? rounded(double(them) / days[d].them) : 0;
            youTotal += you;
            themTotal += them;
        }
        series.insert(label, numbers(rate));
        counts.insert(label, numbers(count));
        youRates.insert(label, numbers(youRate));
        partnerRates.insert(label, numbers(themRate));
        youLabelCounts.insert(label, numbers(youCount));
        partnerLabelCounts.insert(label, numbers(themCount));
        // Carries over the sample's rows for this label with their other fields, and replaces only
        // the support totals so that they match the generated counts. Rows whose label is not in
        // the series are left out, and the rest end up in the order of the series keys.
        for (const QJsonValue& row : sampleLabels) {
            QJsonObject kept = row.toObject();
            if (kept.value("label").toString() != label)
                continue;
            kept.insert(
                "support", QJsonObject {{"you", youTotal}, {"partner", themTotal}, {"total", youTotal + themTotal}});
            labelRows.append(kept);
        }
    }
    // Starting from the sample keeps the fields that are not replaced below.
    QJsonObject out = sample;
    out.insert("x", x);
    out.insert("window_unit", "day");
    out.insert("window_message_counts", windowCounts);
    out.insert("sender_message_counts", QJsonObject {{"you", youCounts}, {"partner", partnerCounts}});
    out.insert("series", series);
    out.insert("counts", counts);
    out.insert("by_sender", QJsonObject {{"you", youRates}, {"partner", partnerRates}});
    out.insert("by_sender_counts", QJsonObject {{"you", youLabelCounts}, {"partner", partnerLabelCounts}});
    out.insert("labels", labelRows);
    return out;
}

// Two flow points a day with messages, one per side, shaped like the sample's.
QJsonArray flowPoints(const std::vector<Day>& days, const QJsonObject& samplePoint)
{
    Random random(11);
    // Only the names are taken from the sample point; the values are drawn anew for each point.
    // The top labels, by contrast, are repeated unchanged.
    const QStringList metricNames = samplePoint.value("metrics").toObject().keys();
    const QStringList familyNames = samplePoint.value("families").toObject().keys();
    const QJsonArray topLabels = samplePoint.value("top_labels").toArray();
    QJsonArray out;
    for (const Day& day : days) {
        for (int side = 0; side < 2; ++side) {
            const int count = side ? day.them : day.you;
            // A silent side gets no point, so a day adds zero, one or two.
            if (!count)
                continue;
            QJsonObject metrics;
            // The product of two uniform draws leans towards low values and averages 0.25, so high
            // scores are rare.
            for (const QString& name : metricNames)
                metrics.insert(name, rounded(random.uniform() * random.uniform()));
            QJsonObject families;
            for (const QString& name : familyNames)
                families.insert(name, rounded(random.uniform() * random.uniform()));
            // The sent point lies 9 hours after the start of the day and the received one 17 hours
            // after it, which keeps the list in time order.
            out.append(QJsonObject {{"ts_ms", double(day.startMs + (9 + side * 8) * 3'600'000)},
                {"direction", side ? "received" : "sent"}, {"message_count", count}, {"metrics", metrics},
                {"families", families}, {"top_labels", topLabels}});
        }
    }
    return out;
}

// Joined with a measure and a number to form the analyzer keys in addAnalyzers.
const char* const topics[]
    = {"reply", "evening", "weekend", "apology", "plan", "question", "laugh", "check_in", "goodnight", "photo",
        "voice_note", "holiday", "work", "family", "money", "chores", "friend", "trip", "birthday", "silence"};
const char* const measures[] = {"latency", "share", "rate", "streak", "balance", "drift", "depth", "length", "warmth",
    "initiative", "follow_up", "recovery"};
// The opening, findings and coda have to read as one sentence in any combination: openings stand
// before a comma, findings are full clauses without a full stop, and codas bring the closing one.
const char* const openings[]
    = {"Across ten years", "Since the move", "In the busiest winters", "Over the quiet summers", "After each long gap",
        "Through the second year", "On weekdays", "Late at night", "Around the holidays", "When plans changed"};
const char* const findings[] = {"you answered within the hour more often than they did",
    "they started most of the conversations that turned warm",
    "the two of you matched each other's length almost exactly", "questions went unanswered for longer than usual",
    "the apology came first from you", "their replies grew shorter before every quiet spell",
    "plans were made and kept more often than not", "laughter came back sooner after each disagreement",
    "the share of late messages kept rising", "the same worry returned in different words"};
const char* const codas[] = {"and it held steady.", "though it eased in the last year.",
    "with a dip in the middle years and a late recovery.", "which matters more than the raw counts suggest.",
    "and neither of you seemed to notice.", "until the pattern broke in the spring."};

// With two clauses the result looks like "On weekdays, <finding>; <finding> and it held steady."
// The findings are drawn independently, so one may occur twice. The generator is advanced for the
// caller.
QString sentence(Random& random, int clauses)
{
    QString text = QString::fromUtf8(random.pick(openings)) + QStringLiteral(", ");
    for (int i = 0; i < clauses; ++i) {
        if (i)
            text += QStringLiteral("; ");
        text += QString::fromUtf8(random.pick(findings));
    }
    return text + QLatin1Char(' ') + QString::fromUtf8(random.pick(codas));
}

// Extra analyzers of every shape the dossier reads: pairs, scores, counts, summaries alone,
// degraded runs, failures and warnings.
void addAnalyzers(QJsonObject& metrics, int count)
{
    Random random(13);
    for (int i = 0; i < count; ++i) {
        // The running number, padded to four digits as in plan_drift_0007, keeps keys distinct
        // when the same topic and measure come up again.
        const QString key = QStringLiteral("%1_%2_%3")
                                .arg(QString::fromUtf8(random.pick(topics)), QString::fromUtf8(random.pick(measures)))
                                .arg(i, 4, 10, QLatin1Char('0'));
        QJsonObject data {{"summary", sentence(random, 1 + random.below(3))}};
        // The shapes rotate with the index, so any five analyzers in a row cover all of them.
        // Every shape also has the summary.
        switch (i % 5) {
        case 0: {
            const int sent = 20 + random.below(2000);
            const int received = 20 + random.below(2000);
            data.insert("counts", QJsonObject {{"sent", sent}, {"received", received}});
            break;
        }
        case 1:
            data.insert("score", rounded(random.uniform()));
            break;
        case 2:
            data.insert("value", random.below(5000));
            break;
        case 3:
            data.insert("label", QString::fromUtf8(random.pick(codas)));
            break;
        case 4:
            data.insert("score", rounded(random.uniform()));
            // This confidence is an object inside the data and is separate from the numeric
            // confidence that the metric itself carries.
            data.insert("confidence", QJsonObject {{"label", "low"}, {"degraded_mode", true}});
            break;
        }
        QJsonObject metric {{"success", true}, {"confidence", rounded(0.4 + 0.6 * random.uniform(), 2)},
            {"duration", rounded(random.uniform() * 3, 2)}, {"warnings", QJsonArray {}}, {"data", data}};
        // Analyzers 0, 13, 26 and so on fail. Inserting an existing key overwrites it, so the
        // success flag set above flips, while the data stays in place.
        if (i % 13 == 0) {
            metric.insert("success", false);
            metric.insert("error", "The analyzer ran out of time on this thread.");
        }
        // Runs on its own cycle, so failures and warnings mostly fall on different analyzers. They
        // meet at index 0 and then every 13 * 17 = 221.
        if (i % 17 == 0)
            metric.insert("warnings", QJsonArray {"Fewer than 30 messages in some windows.", "Dates were estimated."});
        metrics.insert(key, metric);
    }
}

const char* const quoteStarts[] = {"I keep thinking about", "Can we talk about", "Thank you for", "I'm sorry about",
    "Did you see", "I miss", "Are we still on for", "I didn't mean", "Let's plan", "Honestly,"};
const char* const quoteMiddles[]
    = {"what you said last night", "the trip in March", "dinner on Sunday", "how quiet it's been",
        "your mum's birthday", "the flat", "the way we left it", "the photos from the beach", "work this week", "us"};

// Excerpts over the whole ten years, after the sample's own (which the scenes cite).
QJsonArray excerpts(
    const QJsonArray& sampleExcerpts, const std::vector<Day>& days, int count, const QString& you, const QString& them)
{
    Random random(17);
    QJsonArray out = sampleExcerpts;
    // The count is the total, sample excerpts included. If the sample already has that many, all
    // of them are kept and none are added.
    for (int i = 0; out.size() < count; ++i) {
        // Needs at least one day. Days are drawn at random, so the added excerpts are not in time
        // order.
        const Day& day = days[size_t(random.below(int(days.size())))];
        // A random whole second within the chosen day, from 0 to 86,399.
        const qint64 at = day.startMs + qint64(random.below(86'400)) * 1000;
        QString quote = QString::fromUtf8(random.pick(quoteStarts)) + QLatin1Char(' ')
            + QString::fromUtf8(random.pick(quoteMiddles)) + QLatin1Char('.');
        // Adds none to three further sentences, so the quotes vary in length.
        for (int more = random.below(4); more > 0; --more)
            quote += QLatin1Char(' ') + sentence(random, 1);
        // Added ids count up from m-100000, and the speakers take turns, starting with `you`.
        out.append(QJsonObject {{"id", QStringLiteral("m-%1").arg(100000 + i)}, {"speaker", i % 2 ? them : you},
            {"quote", quote}, {"timestamp", isoTime(at)}, {"tsMs", double(at)}, {"kind", "message_excerpt"}});
    }
    return out;
}

const char* const recurrences[] = {"planning_sync_pattern", "pursue_withdraw_loop", "repair_after_rupture",
    "late_night_check_in", "silence_then_apology", "affection_sync"};
const char* const dominantSignals[]
    = {"future_planning", "affection_sync", "withdrawal", "repair_bid", "reassurance_seeking", "conflict_spike"};

QJsonArray episodes(const std::vector<Day>& days, const QJsonArray& excerptList, int count)
{
    Random random(19);
    QJsonArray out;
    for (int i = 0; i < count; ++i) {
        const size_t first = size_t(random.below(int(days.size())));
        // An episode spans one to six days and is cut short at the end of the history, so the last
        // index stays valid.
        const size_t last = std::min(days.size() - 1, first + size_t(random.below(6)));
        QJsonArray refs;
        // The references point at excerpts that are in the reply, the sample's own included. The
        // two are drawn separately and may name the same one.
        for (int r = 0; r < 2; ++r)
            refs.append(
                QJsonObject {{"id", excerptList.at(random.below(int(excerptList.size()))).toObject().value("id")}});
        // The episode ends one second before the next day starts, unlike a bucket, whose end is
        // the next day's start. About two in three are resolved. Entries in braces are evaluated
        // left to right, so the draws happen in the order written.
        out.append(QJsonObject {{"episode_id", QStringLiteral("ep-%1").arg(i + 1, 4, 10, QLatin1Char('0'))},
            {"recurrence_type", random.pick(recurrences)}, {"start_date", isoDate(days[first].startMs)},
            {"end_date", isoDate(days[last].startMs)}, {"start_ts_ms", double(days[first].startMs)},
            {"end_ts_ms", double(days[last].startMs + dayMs - 1000)}, {"resolved_flag", random.below(3) != 0},
            {"recurrence_strength", rounded(random.uniform(), 2)},
            {"dominant_signals", QJsonArray {random.pick(dominantSignals), random.pick(dominantSignals)}},
            {"state_confidence", rounded(0.5 + 0.5 * random.uniform(), 2)}, {"exemplar_refs", refs}});
    }
    return out;
}

// Text that does not parse as a JSON object gives an empty object, with no error reported.
QJsonObject sampleObject(const QByteArray& sampleReply)
{
    return QJsonDocument::fromJson(sampleReply).object();
}

} // namespace

// The order of steps matters: the days come first because the other parts are derived from them,
// and the excerpts come before the episodes that cite them. shape.days must be at least 1, since
// the excerpts, the episodes and the date range all read from the day list.
QByteArray reply(const QByteArray& sampleReply, const Shape& shape)
{
    QJsonObject reply = sampleObject(sampleReply);
    QJsonObject results = reply.value("results").toObject();
    QJsonObject metrics = results.value("metrics").toObject();
    QJsonObject taxonomy = metrics.value("taxonomy_142").toObject();
    QJsonObject data = taxonomy.value("data").toObject();

    // The ten years end on the sample's last day, so the sample's scenes tell its last months.
    const QJsonArray sampleBuckets = results.value("timeline").toObject().value("buckets").toArray();
    // The end of a bucket is the start of the next day, so one day is taken off to get the start
    // of the last day itself.
    const qint64 lastDayMs = qint64(sampleBuckets.last().toObject().value("end").toDouble()) - dayMs;
    const std::vector<Day> days = simulate(shape.days, lastDayMs);
    qint64 sent = 0;
    qint64 received = 0;
    for (const Day& day : days) {
        sent += day.you;
        received += day.them;
    }

    // Replaces the whole timeline object, so any other fields the sample had in it are gone.
    results.insert("timeline", QJsonObject {{"buckets", dailyBuckets(days)}});
    data.insert("canonical_timeline", weeklyBuckets(days));
    data.insert("label_progression_v1", labelProgression(days, data.value("label_progression_v1").toObject()));
    // The first flow point serves as the template for all generated ones, and has to be read
    // before the list is overwritten.
    const QJsonArray samplePoints = data.value("neon_flow_points").toArray();
    data.insert("neon_flow_points", flowPoints(days, samplePoints.first().toObject()));
    data.insert("analyzed_messages", double(sent + received));
    data.insert("counted_messages", double(sent + received));
    taxonomy.insert("data", data);
    metrics.insert("taxonomy_142", taxonomy);
    // The extra analyzers join those from the sample in the same object, which is put back into
    // the results only afterwards.
    addAnalyzers(metrics, shape.extraMetrics);
    results.insert("metrics", metrics);

    const QJsonObject personalization = results.value("personalization").toObject();
    const QString you = personalization.value("userName").toString();
    const QString them = personalization.value("contactName").toString();
    const QJsonArray excerptList
        = excerpts(results.value("messageExcerpts").toArray(), days, shape.excerpts, you, them);
    results.insert("messageExcerpts", excerptList);
    results.insert("episodePatterns", episodes(days, excerptList, shape.episodes));
    QJsonObject memory = results.value("patternMemory").toObject();
    // Kept equal to the number of episodes generated above.
    memory.insert("episode_count", shape.episodes);
    results.insert("patternMemory", memory);

    const double total = double(sent + received);
    results.insert("messageCount", total);
    results.insert("totalMessages", total);
    QJsonObject stats = results.value("stats").toObject();
    stats.insert("totalMessages", total);
    // The names are used as keys here and as speakers in the excerpts, and both come from the same
    // personalization fields.
    stats.insert("messagesByParticipant", QJsonObject {{you, double(sent)}, {them, double(received)}});
    // The range ends on the last millisecond of the last day, so here the end is inclusive.
    stats.insert(
        "dateRange", QJsonObject {{"start", double(days.front().startMs)}, {"end", double(lastDayMs + dayMs - 1)}});
    stats.insert("firstMessageAt", isoTime(days.front().startMs));
    results.insert("stats", stats);

    reply.insert("results", results);
    // The total appears in the results, in the stats and again at the top level, and all of them
    // have to change together.
    reply.insert("messageCount", total);
    reply.insert("totalMessages", total);
    return QJsonDocument(reply).toJson(QJsonDocument::Compact);
}

QByteArray withLongHeadline(const QByteArray& sampleReply, qsizetype characters)
{
    QJsonObject reply = sampleObject(sampleReply);
    QJsonObject results = reply.value("results").toObject();
    QJsonObject cinematic = results.value("cinematic").toObject();
    // The sample must have at least one scene, as replace below needs an existing position 0.
    QJsonArray scenes = cinematic.value("scenes").toArray();
    QJsonObject first = scenes.first().toObject();

    const QString words = QStringLiteral("and then the whole week went quiet again, ");
    QString headline;
    headline.reserve(characters);
    // Adds whole copies while they fit, and the cut-off copy after the loop fills the rest, so the
    // length is exact. The phrase has 42 characters: for 100, two copies make 84 and the first 16
    // characters complete it.
    while (headline.size() + words.size() <= characters)
        headline += words;
    headline += words.left(characters - headline.size());

    first.insert("headline", headline);
    // The scene holds the text by now, so the local string is released before the document is
    // written.
    headline.clear();
    scenes.replace(0, first);
    cinematic.insert("scenes", scenes);
    results.insert("cinematic", cinematic);
    reply.insert("results", results);
    return QJsonDocument(reply).toJson(QJsonDocument::Compact);
}

QByteArray withScenes(const QByteArray& sampleReply, int count)
{
    QJsonObject reply = sampleObject(sampleReply);
    QJsonObject results = reply.value("results").toObject();
    QJsonObject cinematic = results.value("cinematic").toObject();
    const QJsonArray sampleScenes = cinematic.value("scenes").toArray();
    QJsonArray scenes;
    for (int i = 0; i < count; ++i) {
        // Goes round the sample's scenes, of which there must be at least one for the modulo. With
        // three of them, scene 4 is a copy of scene 1.
        QJsonObject scene = sampleScenes.at(i % sampleScenes.size()).toObject();
        // The id counts from 0 and the headline from 1, so scene_4 is headed "Part 5.". The new id
        // keeps copies of the same scene apart.
        scene.insert("id", QStringLiteral("scene_%1").arg(i));
        scene.insert("headline", QStringLiteral("Part %1. ").arg(i + 1) + scene.value("headline").toString());
        scenes.append(scene);
    }
    cinematic.insert("scenes", scenes);
    // Kept in step with the length of the list.
    cinematic.insert("totalSceneCount", count);
    results.insert("cinematic", cinematic);
    reply.insert("results", results);
    return QJsonDocument(reply).toJson(QJsonDocument::Compact);
}

namespace {

// Calls make with 0 up to count - 1 and keeps the results in that order. A count of 0 or less
// gives an empty array. The function is not stored, so callers may capture locals by reference.
QJsonArray repeated(int count, const std::function<QJsonValue(int)>& make)
{
    QJsonArray out;
    for (int i = 0; i < count; ++i)
        out.append(make(i));
    return out;
}

// `count` copies of the first object of `list`, each with `key` numbered when one is given.
QJsonArray copiesOfFirst(const QJsonValue& list, int count, const QString& key = {})
{
    // If the list is missing or empty this is an empty object, and the copies hold nothing but the
    // numbered key, if one is given.
    const QJsonObject first = list.toArray().first().toObject();
    return repeated(count, [&](int i) -> QJsonValue {
        QJsonObject copy = first;
        // Overwrites the field with its own name and a number, such as id_0, id_1, so the copies
        // can be told apart.
        if (!key.isEmpty())
            copy.insert(key, QStringLiteral("%1_%2").arg(key).arg(i));
        return copy;
    });
}

} // namespace

QByteArray withLongLists(const QByteArray& sampleReply, int count)
{
    // Gives lines such as "Step 0: make one plan a week"; the number makes each one different
    // within its list.
    const auto lines = [count](const char* what) {
        return repeated(
            count, [what](int i) { return QStringLiteral("%1 %2: make one plan a week").arg(what).arg(i); });
    };
    QJsonObject reply = sampleObject(sampleReply);
    QJsonObject results = reply.value("results").toObject();

    QJsonObject cinematic = results.value("cinematic").toObject();
    cinematic.insert("actionPlan", lines("Step"));
    cinematic.insert("signalAnchors", lines("Anchor"));
    results.insert("cinematic", cinematic);

    QJsonObject summary = results.value("llmSummary").toObject();
    summary.insert("takeaways", lines("Takeaway"));
    results.insert("llmSummary", summary);

    QJsonObject intelligence = results.value("relationshipIntelligence").toObject();
    // The copies are made from the old list before insert replaces it. The numbered key field
    // keeps the signals distinct.
    intelligence.insert("signals", copiesOfFirst(intelligence.value("signals"), count, QStringLiteral("key")));
    QJsonObject manifest = intelligence.value("evidenceManifest").toObject();
    manifest.insert("items", copiesOfFirst(manifest.value("items"), count, QStringLiteral("id")));
    intelligence.insert("evidenceManifest", manifest);
    QJsonObject uncertainty = intelligence.value("uncertainty").toObject();
    uncertainty.insert("whatMightBeMissing", lines("Missing"));
    uncertainty.insert("notes", lines("Note"));
    intelligence.insert("uncertainty", uncertainty);
    results.insert("relationshipIntelligence", intelligence);

    QJsonObject os = results.value("relationshipIntelligenceOS").toObject();
    // No key is passed, so these entries are identical to one another.
    os.insert("loopAlerts", copiesOfFirst(os.value("loopAlerts"), count));
    os.insert("triggerPatterns", copiesOfFirst(os.value("triggerPatterns"), count));
    QJsonObject forecast = os.value("forecastCalibration").toObject();
    forecast.insert("watchlist", lines("Watch"));
    // Three levels deep: the horizon goes back into the forecast, and the forecast into its
    // parent. Leaving out one of these inserts would lose the change without an error.
    QJsonObject horizon = forecast.value("horizon_24h").toObject();
    horizon.insert("likely_states", lines("state"));
    forecast.insert("horizon_24h", horizon);
    os.insert("forecastCalibration", forecast);
    QJsonObject timeline = os.value("relationshipTimeline").toObject();
    timeline.insert("highlights", lines("Highlight"));
    timeline.insert("points", copiesOfFirst(timeline.value("points"), count));
    os.insert("relationshipTimeline", timeline);
    results.insert("relationshipIntelligenceOS", os);

    QJsonObject conversation = results.value("conversation").toObject();
    conversation.insert("participants", lines("Person"));
    results.insert("conversation", conversation);

    QJsonObject memory = results.value("patternMemory").toObject();
    memory.insert("dominant_loops", copiesOfFirst(memory.value("dominant_loops"), count));
    memory.insert("dominant_states", copiesOfFirst(memory.value("dominant_states"), count));
    results.insert("patternMemory", memory);

    reply.insert("results", results);
    return QJsonDocument(reply).toJson(QJsonDocument::Compact);
}

QByteArray withLongActionPlan(const QByteArray& sampleReply, int count)
{
    QJsonObject reply = sampleObject(sampleReply);
    QJsonObject results = reply.value("results").toObject();
    QJsonObject cinematic = results.value("cinematic").toObject();
    Random random(0x5eed'0a11);
    // Steps of one to three clauses, so their lengths vary, unlike the even lines that
    // withLongLists puts in the same place.
    cinematic.insert("actionPlan", repeated(count, [&random](int) -> QJsonValue {
        return QStringLiteral("Talk it over: ") + sentence(random, 1 + random.below(3));
    }));
    results.insert("cinematic", cinematic);
    reply.insert("results", results);
    return QJsonDocument(reply).toJson(QJsonDocument::Compact);
}

QByteArray withLongDeltas(const QByteArray& sampleReply, int count)
{
    QJsonObject reply = sampleObject(sampleReply);
    QJsonObject results = reply.value("results").toObject();
    QJsonObject os = results.value("relationshipIntelligenceOS").toObject();
    QJsonObject timeline = os.value("relationshipTimeline").toObject();
    const QJsonObject sampleDeltas = timeline.value("deltas").toObject();

    // Every measure for each side over numbered weeks: the names run out only with the weeks.
    static const std::array<const char*, 12> measures {"warmth", "repair", "conflict", "withdrawal", "vulnerability",
        "planning", "curiosity", "affection", "apology", "humour", "late_night", "question"};
    struct Facet
    {
        const char* name;
        // True for a measure given as a fraction, false for one given in whole numbers. It decides
        // how the value is drawn below.
        bool fraction;
    };
    static const std::array<Facet, 5> facets {
        {{"share", true}, {"rate", true}, {"count", false}, {"reply_minutes", false}, {"streak_days", false}}};
    static const std::array<const char*, 2> sides {"you", "partner"};
    Random random(20251214);
    std::vector<std::pair<QString, double>> deltas;
    // The sample's own deltas come first and count towards the total. Going through QVariant also
    // turns a number stored as a string into a double.
    for (auto it = sampleDeltas.constBegin(); it != sampleDeltas.constEnd() && int(deltas.size()) < count; ++it)
        deltas.emplace_back(it.key(), it.value().toVariant().toDouble());
    // 12 measures * 5 facets * 2 sides = 120 names before the week number has to go up.
    const int perWeek = int(measures.size() * facets.size() * sides.size());
    for (int i = 0; int(deltas.size()) < count; ++i) {
        // The index is split like the digits of a number: side changes fastest, then facet,
        // measure and week. For i = 133: 133 % 2 = 1 is partner, 66 % 5 = 1 is rate, 13 % 12 = 1
        // is repair, and 133 / 120 + 1 = 2, giving repair_rate_partner_week_2.
        const Facet& facet = facets[size_t(i / int(sides.size())) % facets.size()];
        const QString key
            = QStringLiteral("%1_%2_%3_week_%4")
                  .arg(QLatin1String(measures[size_t(i / int(sides.size() * facets.size())) % measures.size()]),
                      QLatin1String(facet.name), QLatin1String(sides[size_t(i) % sides.size()]))
                  .arg(i / perWeek + 1);
        // About one in twelve did not move.
        double value = 0;
        if (random.uniform() >= 1.0 / 12) {
            const double sign = random.uniform() < 0.5 ? -1 : 1;
            // Fractions have a size from 0.002 to 0.252 and whole numbers from 1 to 91, so a delta
            // that moved never rounds to 0. The product of two draws makes small moves more
            // common.
            value = facet.fraction ? sign * rounded(0.002 + 0.25 * random.uniform() * random.uniform())
                                   : sign * std::round(1 + 90 * random.uniform() * random.uniform());
        }
        deltas.emplace_back(key, value);
    }
    // An object keeps its keys in order: added in that order, each lands at the end.
    std::sort(deltas.begin(), deltas.end());
    QJsonObject object;
    for (const auto& [key, value] : deltas)
        object.insert(key, value);
    timeline.insert("deltas", object);
    os.insert("relationshipTimeline", timeline);
    results.insert("relationshipIntelligenceOS", os);
    reply.insert("results", results);
    return QJsonDocument(reply).toJson(QJsonDocument::Compact);
}

namespace {

// The object at `path` below `root`, changed by `edit` and put back.
void editAt(QJsonObject& root, const QStringList& path, const std::function<void(QJsonObject&)>& edit)
{
    // The end of the path: the object reached here is the one to change.
    if (path.isEmpty()) {
        edit(root);
        return;
    }
    // A step that is missing or not an object reads as an empty object. It is written back on the
    // way out, so the edit creates the path instead of failing.
    QJsonObject inner = root.value(path.first()).toObject();
    editAt(inner, path.mid(1), edit);
    root.insert(path.first(), inner);
}

// The path to the taxonomy's data, for use with editAt from the root of the reply.
const QStringList taxonomyData {
    QStringLiteral("results"), QStringLiteral("metrics"), QStringLiteral("taxonomy_142"), QStringLiteral("data")};

} // namespace

QByteArray withOneLineScenes(const QByteArray& sampleReply, int count)
{
    QJsonObject reply = sampleObject(sampleReply);
    editAt(reply, {QStringLiteral("results"), QStringLiteral("cinematic")}, [count](QJsonObject& cinematic) {
        // The sample's scenes are dropped. The new ones have an id and a headline and no other
        // field, numbered from 0 and from 1: week_0 is "Week 1".
        cinematic.insert("scenes", repeated(count, [](int i) -> QJsonValue {
            return QJsonObject {
                {"id", QStringLiteral("week_%1").arg(i)}, {"headline", QStringLiteral("Week %1").arg(i + 1)}};
        }));
        cinematic.insert("totalSceneCount", count);
    });
    return QJsonDocument(reply).toJson(QJsonDocument::Compact);
}

QByteArray withLongListTexts(const QByteArray& sampleReply, qsizetype characters, bool spaces)
{
    // The second phrase has no spaces, so the text becomes one unbroken word of the requested
    // length.
    const QString words = spaces ? QStringLiteral("and then the whole week went quiet again, ")
                                 : QStringLiteral("andthenthewholeweekwentquietagain");
    QString text;
    text.reserve(characters);
    while (text.size() + words.size() <= characters)
        text += words;
    text += words.left(characters - text.size());

    QJsonObject reply = sampleObject(sampleReply);
    const QStringList intelligence {QStringLiteral("results"), QStringLiteral("relationshipIntelligence")};
    // Three objects with a single text field each. The number in front makes them differ and adds
    // to the requested length: "1 " makes it two characters longer.
    const auto three = [&](const QString& key) {
        return repeated(3, [&](int i) -> QJsonValue {
            return QJsonObject {{key, QStringLiteral("%1 ").arg(i + 1) + text}};
        });
    };
    editAt(reply, intelligence, [&](QJsonObject& block) {
        QJsonArray signalList = three(QStringLiteral("summary"));
        // The signals also get distinct keys. Reading an entry yields a copy, so it has to be put
        // back with replace.
        for (int i = 0; i < 3; ++i) {
            QJsonObject signal = signalList.at(i).toObject();
            signal.insert("key", QStringLiteral("signal_%1").arg(i));
            signalList.replace(i, signal);
        }
        block.insert("signals", signalList);
        // Only the items are replaced; the manifest's other fields stay as they are.
        QJsonObject manifest = block.value("evidenceManifest").toObject();
        manifest.insert("items", three(QStringLiteral("summary")));
        block.insert("evidenceManifest", manifest);
        QJsonObject uncertainty = block.value("uncertainty").toObject();
        uncertainty.insert(
            "notes", repeated(3, [&](int i) -> QJsonValue { return QStringLiteral("%1 ").arg(i + 1) + text; }));
        block.insert("uncertainty", uncertainty);
    });
    editAt(reply, intelligence + QStringList {QStringLiteral("story")}, [&](QJsonObject& story) {
        // Each text starts with the name of its own field, which tells the three apart.
        for (const char* key : {"progressionSummary", "trajectorySummary", "repairabilitySummary"})
            story.insert(QLatin1String(key), QStringLiteral("%1 ").arg(QLatin1String(key)) + text);
    });
    editAt(reply, {QStringLiteral("results")}, [&](QJsonObject& results) {
        QJsonArray excerpts = results.value("messageExcerpts").toArray();
        // Changes the quotes of the first three excerpts, or of fewer if the sample has fewer.
        // Their ids stay, so references to them still hold.
        for (int i = 0; i < 3 && i < excerpts.size(); ++i) {
            QJsonObject excerpt = excerpts.at(i).toObject();
            excerpt.insert("quote", QStringLiteral("%1 ").arg(i + 1) + text);
            excerpts.replace(i, excerpt);
        }
        results.insert("messageExcerpts", excerpts);
    });
    return QJsonDocument(reply).toJson(QJsonDocument::Compact);
}

QByteArray withRepeatedLabels(const QByteArray& sampleReply, int count)
{
    QJsonObject reply = sampleObject(sampleReply);
    editAt(reply, taxonomyData + QStringList {QStringLiteral("label_progression_v1")}, [count](QJsonObject& p) {
        const QJsonArray sampleX = p.value("x").toArray();
        // The first date of the sample is where the new axis starts.
        const QDate first = QDate::fromString(sampleX.first().toString(), Qt::ISODate);
        // One date per day from there on: starting at 2024-02-28, the third entry is 2024-03-01,
        // as addDays handles months and leap years. Only x and the labels grow; the series keep
        // the sample's lengths.
        p.insert(
            "x", repeated(count, [&first](int i) -> QJsonValue { return first.addDays(i).toString(Qt::ISODate); }));
        const QJsonArray labels = p.value("labels").toArray();
        // Goes round the sample's labels, so the same ones recur once count exceeds their number.
        // There must be at least one for the modulo.
        p.insert("labels", repeated(count, [&labels](int i) { return labels.at(i % labels.size()); }));
    });
    return QJsonDocument(reply).toJson(QJsonDocument::Compact);
}

QByteArray withOlderTaxonomy(const QByteArray& sampleReply, int buckets, int labels)
{
    QJsonObject reply = sampleObject(sampleReply);
    editAt(reply, taxonomyData, [buckets, labels](QJsonObject& data) {
        // With the progression removed, the canonical timeline and the top labels are what is left
        // to read, and both are resized below.
        data.remove("label_progression_v1");
        // The buckets are empty objects, so only their number matters.
        data.insert("canonical_timeline", repeated(buckets, [](int) { return QJsonObject(); }));
        // Held as a value of its own, so it outlives the list that the next line overwrites.
        const QJsonValue first = data.value("top_labels").toArray().first();
        data.insert("top_labels", repeated(labels, [&first](int) { return first; }));
    });
    return QJsonDocument(reply).toJson(QJsonDocument::Compact);
}

QByteArray withLoopsAndEpisodes(const QByteArray& sampleReply, int count)
{
    QJsonObject reply = sampleObject(sampleReply);
    QJsonObject results = reply.value("results").toObject();
    QJsonObject memory = results.value("patternMemory").toObject();
    // Bare entries, as small as a reply can send them (a loop counts from two episodes on), all of
    // the sample's first episode's type.
    const QJsonValue type = results.value("episodePatterns").toArray().first().toObject().value("recurrence_type");
    // All loops share one type, the same one the episodes below carry, so every episode matches
    // every loop.
    memory.insert("dominant_loops", repeated(count, [&type](int) {
        return QJsonObject {{"loop_type", type}, {"count", 2}};
    }));
    memory.insert("episode_count", count);
    results.insert("patternMemory", memory);
    // Replaces the sample's episodes, which is why the type was read from them beforehand.
    results.insert("episodePatterns", repeated(count, [&type](int) {
        return QJsonObject {{"recurrence_type", type}};
    }));
    reply.insert("results", results);
    return QJsonDocument(reply).toJson(QJsonDocument::Compact);
}

QByteArray withLongEvidence(const QByteArray& sampleReply, int count)
{
    QJsonObject reply = sampleObject(sampleReply);
    // The path is created if the sample has no such analyzer; otherwise the other fields of its
    // data stay.
    editAt(reply,
        {QStringLiteral("results"), QStringLiteral("metrics"), QStringLiteral("gottman_ratio"), QStringLiteral("data")},
        [count](QJsonObject& data) {
            data.insert("evidence", repeated(count, [](int i) -> QJsonValue {
                return QJsonObject {{"id", QStringLiteral("m-%1").arg(i)}};
            }));
        });
    return QJsonDocument(reply).toJson(QJsonDocument::Compact);
}

QByteArray withSignalNames(const QByteArray& sampleReply, int count)
{
    QJsonObject reply = sampleObject(sampleReply);
    QJsonObject results = reply.value("results").toObject();
    QJsonObject timeline = results.value("timeline").toObject();
    QJsonArray buckets = timeline.value("buckets").toArray();
    QJsonObject bucket = buckets.first().toObject();
    editAt(bucket, {QStringLiteral("participant_signals"), QStringLiteral("sent")}, [count](QJsonObject& sent) {
        // The loop watches the size of the object, so names already there count: with 7 present
        // and a count of 100, 93 are added. The five-digit padding makes the sorted keys follow
        // the numbers. Values run from 0.05 to 0.94 and then start over.
        for (int i = 0; sent.size() < count; ++i)
            sent.insert(QStringLiteral("signal_%1").arg(i, 5, 10, QLatin1Char('0')), rounded(0.05 + (i % 90) / 100.0));
    });
    // Only the first bucket changes, and the sample must have one for replace to work on.
    buckets.replace(0, bucket);
    timeline.insert("buckets", buckets);
    results.insert("timeline", timeline);
    reply.insert("results", results);
    return QJsonDocument(reply).toJson(QJsonDocument::Compact);
}

QByteArray withTimelineBuckets(const QByteArray& sampleReply, int count)
{
    QJsonObject reply = sampleObject(sampleReply);
    editAt(reply, {QStringLiteral("results"), QStringLiteral("timeline")}, [count](QJsonObject& timeline) {
        // The buckets have no fields at all, not even times or counts. The timeline's other fields
        // are kept.
        timeline.insert("buckets", repeated(count, [](int) { return QJsonObject(); }));
    });
    return QJsonDocument(reply).toJson(QJsonDocument::Compact);
}

} // namespace qv::largereport
