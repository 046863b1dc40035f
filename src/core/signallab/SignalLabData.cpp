/*
 * Turns a report's JSON into one read-only set of per-day counts: the days, both sides' message
 * counts, and a library of signals with a count list for each side. Two entry points read
 * differently shaped JSON, reduce it to the same lists and label table, and pass them to build,
 * which checks the lengths and days and fills the storage. Input that can't be used gives nullopt
 * instead of a partly filled object. Copies share one storage through a pointer to const, and the
 * accessors hand out references into it. Families, lenses and default signals are worked out on
 * request from the library and its matching sources.
 */
#include "core/signallab/SignalLabData.h"

#include "core/exhibits/ExhibitDates.h"
#include "core/exhibits/TaxonomyFamily.h"
#include "core/exhibits/TaxonomyModel.h"
#include "core/signallab/CountSum.h"
#include "core/signallab/SignalLabVocabulary.h"

#include <algorithm>
#include <array>
#include <cmath>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QJsonValue>

namespace qv {

// Holds everything behind one data set; build fills it before it becomes const. Index i means the
// same day in dates, timestamps, both message lists and both count lists of every source, so a
// change to one list's length or order has to be made in all of them.
struct SignalLabData::Storage
{
    QStringList dates;
    // Midnight UTC of each entry in dates, in milliseconds.
    QList<double> timestamps;
    QList<qint64> messagesYou;
    QList<qint64> messagesThem;
    // Vocabulary labels in the vocabulary's order, then the report's own labels sorted by text.
    // build adds a signal here and its entry in sources in the same pass, so each label in one is
    // a key of the other.
    QList<Signal> library;
    QHash<QString, Source> sources;
    QString youLabel;
    QString themLabel;
    QList<TurningPoint> turningPoints;

    // Compares every field, the two side labels and the turning points included, so equal counts
    // under different names make different data sets.
    friend bool operator==(const Storage&, const Storage&) = default;
};

namespace {

// The family given to labels outside the vocabulary. familyOrder doesn't contain it, so
// familiesPresent appends it by hand and familyLabels adds its text separately.
const QString kReportSignals = QStringLiteral("report_signals");

// Beyond 2^53 a JSON number no longer names one whole count; such a value is as malformed as text.
constexpr double kLargestCount = 9007199254740992.0;

// One count element: a number cut towards zero, true or false as 1 or 0, anything else 0.
qint64 countOf(const QJsonValue& value)
{
    if (value.isBool())
        return value.toBool() ? 1 : 0;
    if (!value.isDouble())
        return 0;
    // The range is tested before the cast because converting a double that qint64 can't hold is
    // undefined in C++. Cutting towards zero turns 3.9 into 3 and -2.7 into -2; negative numbers
    // are kept, not raised to 0.
    const double number = value.toDouble();
    if (!std::isfinite(number) || std::fabs(number) > kLargestCount)
        return 0;
    return qint64(std::trunc(number));
}

// A count list of the same length as the JSON list; empty when the value is not a list.
QList<qint64> ints(const QJsonValue& value)
{
    // A label missing on one side arrives here as an undefined value and gives an empty list. As a
    // data set has at least one day, build then finds that list too short and leaves the signal
    // out.
    if (!value.isArray())
        return {};
    const QJsonArray array = value.toArray();
    QList<qint64> result;
    result.reserve(array.size());
    for (const QJsonValue& element : array)
        result.append(countOf(element));
    return result;
}

// The first n entries, sharing the list when it has exactly n.
QList<qint64> cut(const QList<qint64>& list, qsizetype n)
{
    // Needs n to be at most the list's size, since first(n) doesn't check that in release builds;
    // build compares the sizes before each call.
    return list.size() == n ? list : list.first(n);
}

// The text of a day element: a text as it stands, any other value as plain text (which never reads
// as a day, so the data set is refused).
QString dayKey(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Double:
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    default:
        return QStringLiteral("null");
    }
}

// A report's own signal name: a capital ASCII letter, then at least one ASCII letter or space.
bool isFreeTextLabel(QStringView label)
{
    // "Late replies" passes; "act.demand" fails on its small first letter, and "A" on its length.
    // The explicit ranges keep out accented letters, digits and dots, so a dotted id the
    // vocabulary doesn't know isn't taken for a report's own name.
    if (label.size() < 2 || label[0] < u'A' || label[0] > u'Z')
        return false;
    return std::all_of(label.begin() + 1, label.end(),
        [](QChar c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u' '; });
}

// Label to family id; were a label listed twice, its first row would count.
const QHash<QString, QString>& vocabularyFamilies()
{
    static const QHash<QString, QString> families = [] {
        QHash<QString, QString> result;
        for (const auto& entry : SignalLabVocabulary::entries())
            result.insert(entry.label, entry.family);
        return result;
    }();
    return families;
}

// A whole decimal number with an optional leading plus sign, as a day piece is written.
std::optional<qint64> wholeNumber(QStringView piece)
{
    if (piece.startsWith(u'+'))
        piece = piece.sliced(1);
    // Eighteen digits at most keep the value below 10^18, well inside qint64, so the
    // multiplication below can't overflow. The empty test also catches a lone plus sign, which has
    // just been stripped.
    if (piece.isEmpty() || piece.size() > 18)
        return std::nullopt;
    qint64 value = 0;
    for (const QChar c : piece) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

// Tells a missing key from one of the wrong type: both give nullopt, but only the second sets
// malformed. The flag is never cleared here, so a caller can pass the same one through several
// lookups and test it once. A key holding JSON null counts as the wrong type.
std::optional<QJsonObject> objectMember(const QJsonObject& object, QLatin1StringView key, bool& malformed)
{
    const auto found = object.constFind(key);
    if (found == object.constEnd())
        return std::nullopt;
    if (!found->isObject()) {
        malformed = true;
        return std::nullopt;
    }
    return found->toObject();
}

// The labels whose both lists cover the n days, cut to the maxReportSignals with the most counts
// (equal totals in the labels' order) when there are more, in the labels' order.
QStringList mostCounted(
    const QStringList& labels, const QHash<QString, std::pair<QList<qint64>, QList<qint64>>>& counts, qsizetype n)
{
    QList<std::pair<qint64, qsizetype>> totals;
    for (qsizetype i = 0; i < labels.size(); ++i) {
        // Dereferenced without a check, so each label must be a key of counts; build takes them
        // from there.
        const auto& [you, them] = *counts.constFind(labels[i]);
        // Labels with too few days get no total, so they can't take a place from a usable label.
        if (you.size() >= n && them.size() >= n)
            totals.append({saturatingAdd(countSum(you.first(n)), countSum(them.first(n))), i});
    }
    // Under the limit the labels go back unfiltered, including any with short lists; build's own
    // length test drops those.
    if (totals.size() <= SignalLabData::maxReportSignals)
        return labels;
    // Two sorts: the first picks by total, the second restores the labels' order by index. With a
    // limit of 2 and totals 5, 9, 5 at indexes 0, 1, 2, the first gives indexes 1, 0, 2, the cut
    // leaves 1, 0, and the second returns 0, 1. The first must be stable, or the tie between 0 and
    // 2 could go either way.
    std::stable_sort(totals.begin(), totals.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    totals.resize(SignalLabData::maxReportSignals);
    std::sort(totals.begin(), totals.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
    QStringList kept;
    kept.reserve(totals.size());
    for (const auto& [total, i] : totals)
        kept.append(labels[i]);
    return kept;
}

} // namespace

QString SignalLabData::TurningPoint::rawValue(Direction direction)
{
    return direction == Direction::recovery ? QStringLiteral("recovery") : QStringLiteral("strain");
}

// The reverse of rawValue. The match is exact and case-sensitive; other text gives nullopt, not a
// default direction.
std::optional<SignalLabData::TurningPoint::Direction> SignalLabData::TurningPoint::directionFromRawValue(
    QStringView rawValue)
{
    if (rawValue == u"recovery")
        return Direction::recovery;
    if (rawValue == u"strain")
        return Direction::strain;
    return std::nullopt;
}

const QStringList& SignalLabData::familyOrder()
{
    static const QStringList order = [] {
        QStringList result;
        for (const TaxonomyFamily family : TaxonomyFamily::allCases())
            result.append(family.rawValue());
        return result;
    }();
    return order;
}

const QHash<QString, QString>& SignalLabData::familyLabels()
{
    static const QHash<QString, QString> labels = [] {
        QHash<QString, QString> result;
        for (const TaxonomyFamily family : TaxonomyFamily::allCases())
            result.insert(family.rawValue(), family.label());
        result.insert(kReportSignals, QStringLiteral("Report signals"));
        return result;
    }();
    return labels;
}

// The order matters beyond display: defaultSignals starts from the first of these lenses that has
// a label in the data. The labels must match vocabulary ids exactly, because lenses looks them up
// as keys.
const QList<SignalLabData::Lens>& SignalLabData::lensTable()
{
    static const QList<Lens> table {
        {QStringLiteral("warmth-conflict"), QStringLiteral("Warmth vs. conflict"),
            {QStringLiteral("emotion.affection"), QStringLiteral("harm.criticism")}},
        {QStringLiteral("repair"), QStringLiteral("Who repairs"),
            {QStringLiteral("act.repair_attempt"), QStringLiteral("act.apologize"), QStringLiteral("repair.accept")}},
        {QStringLiteral("distance"), QStringLiteral("Pulling away"),
            {QStringLiteral("act.withdraw_silence"), QStringLiteral("harm.stonewalling"),
                QStringLiteral("harm.dismissive")}},
        {QStringLiteral("pressure"), QStringLiteral("Pressure"),
            {QStringLiteral("act.demand"), QStringLiteral("act.ultimatum"), QStringLiteral("harm.blame_shift")}},
        {QStringLiteral("needs"), QStringLiteral("Unmet needs"),
            {QStringLiteral("need.reassurance_security"), QStringLiteral("need.attention_time"),
                QStringLiteral("need.respect")}},
    };
    return table;
}

// Each period carries its id, then texts that get no longer from one to the next, as in "First
// week", "Week", "Wk". The short ones repeat between the first and last groups, so they are clear
// only beside their group's heading; the ids are unique.
const QList<SignalLabData::Zone>& SignalLabData::zones()
{
    static const QList<Zone> table {
        {QStringLiteral("beginning"), QStringLiteral("The first"), QStringLiteral("First"),
            {
                {QStringLiteral("first_week"), QStringLiteral("First week"), QStringLiteral("Week"),
                    QStringLiteral("Wk")},
                {QStringLiteral("first_month"), QStringLiteral("First month"), QStringLiteral("Month"),
                    QStringLiteral("Mo")},
                {QStringLiteral("first_6_months"), QStringLiteral("First 6 months"), QStringLiteral("6 months"),
                    QStringLiteral("6 mo")},
            }},
        {QStringLiteral("arc"), QStringLiteral("The whole relationship"), QStringLiteral("Halves"),
            {
                {QStringLiteral("first_half"), QStringLiteral("First half"), QStringLiteral("First half"),
                    QStringLiteral("1st")},
                {QStringLiteral("all"), QStringLiteral("Entire relationship"), QStringLiteral("Entire"),
                    QStringLiteral("All")},
                {QStringLiteral("last_half"), QStringLiteral("Last half"), QStringLiteral("Last half"),
                    QStringLiteral("2nd")},
            }},
        {QStringLiteral("latest"), QStringLiteral("The last"), QStringLiteral("Last"),
            {
                {QStringLiteral("last_6_months"), QStringLiteral("Last 6 months"), QStringLiteral("6 months"),
                    QStringLiteral("6 mo")},
                {QStringLiteral("last_month"), QStringLiteral("Last month"), QStringLiteral("Month"),
                    QStringLiteral("Mo")},
                {QStringLiteral("last_week"), QStringLiteral("Last week"), QStringLiteral("Week"),
                    QStringLiteral("Wk")},
            }},
    };
    return table;
}

SignalLabData::SignalLabData()
    : SignalLabData([] {
        // All default-constructed objects share this one empty storage, so their pointer isn't
        // null and the accessors can dereference it without a test.
        static const auto empty = std::make_shared<const Storage>();
        return empty;
    }())
{
}

SignalLabData::SignalLabData(std::shared_ptr<const Storage> storage)
    : d(std::move(storage))
{
}

std::optional<SignalLabData> SignalLabData::fromProgression(const QJsonObject& progression, const QString& youLabel,
    const QString& themLabel, const QList<TurningPoint>& turningPoints)
{
    const auto x = progression.constFind(QLatin1StringView("x"));
    if (x == progression.constEnd() || !x->isArray())
        return std::nullopt;
    bool malformed = false;
    const auto messageCounts = objectMember(progression, QLatin1StringView("sender_message_counts"), malformed);
    const auto bySender = objectMember(progression, QLatin1StringView("by_sender_counts"), malformed);
    if (!messageCounts || !bySender)
        return std::nullopt;
    const auto you = objectMember(*bySender, QLatin1StringView("you"), malformed);
    // "partner" is the current spelling; "them" is read only when "partner" is missing altogether.
    auto partner = objectMember(*bySender, QLatin1StringView("partner"), malformed);
    if (!partner && !malformed)
        partner = objectMember(*bySender, QLatin1StringView("them"), malformed);
    // A "partner" that is present but no object has set the flag, so the data set is refused and
    // "them" doesn't stand in for it.
    if (!you || !partner || malformed)
        return std::nullopt;

    Counts counts;
    QHash<QString, QString> displayNames;
    const auto countsOf = [&](const QString& label) {
        return std::pair {ints(you->value(label)), ints(partner->value(label))};
    };
    // When the report lists labels, that list decides: a label that only appears in the per-sender
    // counts is ignored. A listed label is entered even without counts.
    for (const ListedLabel& listed : listedLabels(progression)) {
        counts.insert(listed.label, countsOf(listed.label));
        if (listed.displayName)
            displayNames.insert(listed.label, *listed.displayName);
    }
    // True when no label was listed, not when the listed ones lack counts. The labels then come
    // from the keys of both sides together; a key found on one side gets an empty list for the
    // other and is dropped in build.
    if (counts.isEmpty()) {
        for (const QJsonObject* side : std::array<const QJsonObject*, 2> {&*you, &*partner}) {
            for (auto it = side->constBegin(); it != side->constEnd(); ++it) {
                if (!counts.contains(it.key()))
                    counts.insert(it.key(), countsOf(it.key()));
            }
        }
    }

    QStringList dates;
    const QJsonArray days = x->toArray();
    dates.reserve(days.size());
    for (const QJsonValue& day : days)
        dates.append(dayKey(day));
    // The choice rests on the key's presence, not its type: a "partner" that isn't a list becomes
    // an empty list, and build refuses the data set.
    const QJsonValue themMessages = messageCounts->contains(QLatin1StringView("partner"))
        ? messageCounts->value(QLatin1StringView("partner"))
        : messageCounts->value(QLatin1StringView("them"));
    return build(dates, ints(messageCounts->value(QLatin1StringView("you"))), ints(themMessages), counts, displayNames,
        youLabel, themLabel, turningPoints);
}

// Merges repeated labels: the first appearance fixes the position, and the last text given as
// display label wins. Entries A, B, then A with display label "x" give A named "x", followed by B.
// Entries without a text label are skipped, and a missing list gives an empty result.
QList<SignalLabData::ListedLabel> SignalLabData::listedLabels(const QJsonObject& progression)
{
    QList<ListedLabel> listed;
    QHash<QString, qsizetype> positions;
    for (const QJsonValue& element : progression.value(QLatin1StringView("labels")).toArray()) {
        const QJsonObject entry = element.toObject();
        const QJsonValue label = entry.value(QLatin1StringView("label"));
        if (!label.isString())
            continue;
        const QString text = label.toString();
        auto position = positions.constFind(text);
        if (position == positions.cend()) {
            // The size is read before the append, so it is the index the new entry is about to
            // get.
            position = positions.insert(text, listed.size());
            listed.append({text, std::nullopt});
        }
        if (const QJsonValue display = entry.value(QLatin1StringView("display_label")); display.isString())
            listed[*position].displayName = display.toString();
    }
    return listed;
}

// Stricter about shape than fromProgression: one day that isn't text, or one signal that isn't an
// object, refuses the whole input. A signal without a text label is just skipped, and a repeated
// label replaces the earlier counts. No display names are passed on, so a report's own signals
// appear under their labels.
std::optional<SignalLabData> SignalLabData::fromHomepageJSON(
    const QByteArray& json, const QString& youLabel, const QString& themLabel, const QList<TurningPoint>& turningPoints)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject root = document.object();
    const QJsonValue datesValue = root.value(QLatin1StringView("dates"));
    const QJsonValue messageCounts = root.value(QLatin1StringView("messageCounts"));
    const QJsonValue signalsValue = root.value(QLatin1StringView("signals"));
    if (!datesValue.isArray() || !messageCounts.isObject() || !signalsValue.isArray())
        return std::nullopt;

    QStringList dates;
    for (const QJsonValue& day : datesValue.toArray()) {
        if (!day.isString())
            return std::nullopt;
        dates.append(day.toString());
    }
    const QJsonArray signalList = signalsValue.toArray();
    if (!std::all_of(signalList.begin(), signalList.end(), [](const QJsonValue& v) { return v.isObject(); }))
        return std::nullopt;
    Counts counts;
    for (const QJsonValue& element : signalList) {
        const QJsonObject entry = element.toObject();
        const QJsonValue label = entry.value(QLatin1StringView("label"));
        if (label.isString())
            counts.insert(label.toString(),
                {ints(entry.value(QLatin1StringView("you"))), ints(entry.value(QLatin1StringView("them")))});
    }
    const QJsonObject messages = messageCounts.toObject();
    return build(dates, ints(messages.value(QLatin1StringView("you"))),
        ints(messages.value(QLatin1StringView("partner"))), counts, {}, youLabel, themLabel, turningPoints);
}

// The number of days sets the length for everything. A message list shorter than that refuses the
// data set, a short signal list costs just that signal, and longer lists are cut to fit. Days stay
// in the order given.
std::optional<SignalLabData> SignalLabData::build(const QStringList& dates, QList<qint64> messagesYou,
    QList<qint64> messagesThem, const Counts& counts, const QHash<QString, QString>& displayNames,
    const QString& youLabel, const QString& themLabel, const QList<TurningPoint>& turningPoints)
{
    const qsizetype n = dates.size();
    if (n == 0 || messagesYou.size() < n || messagesThem.size() < n)
        return std::nullopt;

    auto storage = std::make_shared<Storage>();
    storage->timestamps.reserve(n);
    for (const QString& key : dates) {
        const auto ts = parseDay(key);
        // One unreadable day refuses the whole set: counts are matched to days by position, so
        // skipping it would shift every later count onto the wrong day.
        if (!ts)
            return std::nullopt;
        storage->timestamps.append(*ts);
    }
    storage->dates = dates;
    storage->messagesYou = cut(messagesYou, n);
    storage->messagesThem = cut(messagesThem, n);

    QStringList candidates;
    for (const auto& entry : SignalLabVocabulary::entries()) {
        if (counts.contains(entry.label))
            candidates.append(entry.label);
    }
    QStringList freeText;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (!vocabularyFamilies().contains(it.key()) && isFreeTextLabel(it.key()))
            freeText.append(it.key());
    }
    // A hash has no dependable iteration order. Sorting gives the same library for the same input
    // and settles which of several equal totals mostCounted keeps.
    std::sort(freeText.begin(), freeText.end());
    candidates += mostCounted(freeText, counts, n);

    for (const QString& label : std::as_const(candidates)) {
        const auto& [you, them] = *counts.constFind(label);
        if (you.size() < n || them.size() < n)
            continue;
        const auto vocabularyFamily = vocabularyFamilies().constFind(label);
        const bool inVocabulary = vocabularyFamily != vocabularyFamilies().cend();
        Signal signal;
        signal.label = label;
        signal.family = inVocabulary ? *vocabularyFamily : kReportSignals;
        // For a vocabulary label the display name sent by the report is ignored; a report's own
        // label uses it and falls back to the label itself.
        signal.name = inVocabulary ? humanize(label) : displayNames.value(label, label);
        signal.familyName = familyLabels().value(signal.family, signal.family);
        // Puts the name, the label with its separators opened up and the family name into one
        // lower-case text. "act.repair_attempt" contributes "act repair attempt", so its parts can
        // be found as separate words.
        QString words = label;
        words.replace(u'.', u' ').replace(u'_', u' ');
        signal.search = (signal.name + u' ' + words + u' ' + signal.familyName).toLower();
        storage->library.append(signal);

        // The total is taken from the cut lists, so counts beyond the last day don't affect the
        // ranking in defaultSignals.
        Source source {cut(you, n), cut(them, n), 0};
        source.total = saturatingAdd(countSum(source.countsYou), countSum(source.countsThem));
        storage->sources.insert(label, std::move(source));
    }
    if (storage->library.isEmpty())
        return std::nullopt;

    storage->youLabel = youLabel;
    storage->themLabel = themLabel;
    storage->turningPoints = turningPoints;
    return SignalLabData(std::move(storage));
}

const QStringList& SignalLabData::dates() const
{
    return d->dates;
}

const QList<double>& SignalLabData::timestamps() const
{
    return d->timestamps;
}

const QList<qint64>& SignalLabData::messagesYou() const
{
    return d->messagesYou;
}

const QList<qint64>& SignalLabData::messagesThem() const
{
    return d->messagesThem;
}

const QList<SignalLabData::Signal>& SignalLabData::library() const
{
    return d->library;
}

const QHash<QString, SignalLabData::Source>& SignalLabData::sources() const
{
    return d->sources;
}

const QString& SignalLabData::youLabel() const
{
    return d->youLabel;
}

const QString& SignalLabData::themLabel() const
{
    return d->themLabel;
}

const QList<SignalLabData::TurningPoint>& SignalLabData::turningPoints() const
{
    return d->turningPoints;
}

// A default-constructed object is empty; one returned by build isn't, since build refuses both
// zero days and an empty library.
bool SignalLabData::isEmpty() const
{
    return d->timestamps.isEmpty() || d->library.isEmpty();
}

std::optional<SignalLabData::Signal> SignalLabData::signal(QStringView label) const
{
    for (const Signal& signal : d->library) {
        if (signal.label == label)
            return signal;
    }
    return std::nullopt;
}

// Lists families in the taxonomy's order with the report's own signals last, and leaves out those
// without a signal in the library.
QList<SignalLabData::FamilyPresence> SignalLabData::familiesPresent() const
{
    QHash<QString, int> counts;
    for (const Signal& signal : d->library)
        ++counts[signal.family];
    QList<FamilyPresence> result;
    for (const QString& family : familyOrder() + QStringList {kReportSignals}) {
        if (const int count = counts.value(family); count > 0)
            result.append({family, familyLabels().value(family, family), count});
    }
    return result;
}

QList<SignalLabData::Lens> SignalLabData::lenses() const
{
    QList<Lens> result;
    // Takes each lens by value because labels are removed from it, and the table is shared by all
    // data sets. If the data has "act.demand" but neither of its companions, Pressure stays with
    // that one label; a lens left with none is dropped.
    for (Lens lens : lensTable()) {
        lens.labels.removeIf([this](const QString& label) { return !d->sources.contains(label); });
        if (!lens.labels.isEmpty())
            result.append(std::move(lens));
    }
    return result;
}

// Gives all remaining labels of the first lens present, which may be one, two or three. Without a
// lens it falls back to the two signals with the highest totals, equal totals in library order, or
// fewer when the library is smaller.
QStringList SignalLabData::defaultSignals() const
{
    if (const QList<Lens> present = lenses(); !present.isEmpty())
        return present.front().labels;
    QList<Signal> ranked = d->library;
    std::stable_sort(ranked.begin(), ranked.end(), [this](const Signal& a, const Signal& b) {
        return d->sources.value(a.label).total > d->sources.value(b.label).total;
    });
    QStringList result;
    for (qsizetype i = 0; i < std::min<qsizetype>(2, ranked.size()); ++i)
        result.append(ranked[i].label);
    return result;
}

QString SignalLabData::humanize(QStringView label)
{
    // The exhibits name vocabulary labels the same way.
    return TaxonomyModel::humanize(label);
}

// Reads the first ten characters, so "2024-03-05T12:00" gives 5 March 2024, and "2024-3-5" works
// without leading zeros. Pieces that aren't whole numbers are passed over, and exactly three
// numbers must remain as year, month and day.
std::optional<double> SignalLabData::parseDay(QStringView text)
{
    const QStringView head = text.size() > 10 ? text.first(10) : text;
    QList<qint64> numbers;
    for (const QStringView piece : head.split(u'-', Qt::SkipEmptyParts)) {
        if (const auto number = wholeNumber(piece))
            numbers.append(*number);
    }
    if (numbers.size() != 3)
        return std::nullopt;
    const double ms = ExhibitDates::utcMidnightMs(numbers[0], numbers[1], numbers[2]);
    // The calendar arithmetic carries 30 February over into March; a day that does not come back
    // unchanged was never a real date.
    const auto day = ExhibitDates::utcDay(ms);
    // For "2023-02-30" the month comes back as 3 instead of 2, so the text is refused.
    if (!day || day->year != numbers[0] || day->month != numbers[1] || day->day != numbers[2])
        return std::nullopt;
    return ms;
}

bool operator==(const SignalLabData& a, const SignalLabData& b)
{
    // Copies share their storage, so the pointer test answers for them at once; separately built
    // sets are compared field by field.
    return a.d == b.d || *a.d == *b.d;
}

} // namespace qv
