// Any bytes the service can send as a finished job's reply: decoded as a job report, then taken
// on as the reveal takes it: the ten exhibits and their findings from the raw results, the scenes'
// finding cards, black-screen beats and signal ribbons, the signal lab's data from the label
// progression, and the chart builder's model of the timeline with lines drawn.
//
// Random bytes rarely grow a list to many valid entries, yet a reply whose cost grows with a
// product of its lists is the costly kind. So the mutator reads an input that is JSON and grows it
// the way a service might: one entry of a list repeated, the label progression's windows or a
// timeline made longer, a bucket's signals given more names, labels and ids repeated. Other inputs,
// and one mutation in four, get libFuzzer's own byte mutations.
//
// The target's work is breadth: many small replies a second, each block of the report taken apart
// and put together in new ways. Growth to a reply's full size is the sweep's work (one place grown
// at a time to a megabyte, through the real window). So only small inputs are grown, each grown
// place by a bounded factor, and never past `grownBytes`: a run stays at a few milliseconds and the
// corpus small. scripts/fuzz seeds it with the sample report cut down to each of its blocks
// (report_payload_seeds) and bounds each run's memory and time, so that a small reply that costs
// hundreds of megabytes or seconds is reported.
#include "core/charts/ChartLab.h"
#include "core/charts/FlowReadings.h"
#include "core/exhibits/CinematicExhibits.h"
#include "core/exhibits/TaxonomyModel.h"
#include "core/report/ReportPayload.h"
#include "core/report/ReportTextBound.h"
#include "core/reveal/RevealPresentation.h"
#include "core/signallab/SignalLabData.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <random>

#include <QDate>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

namespace {

// Only an input up to this size is grown; a larger one gets byte mutations alone.
constexpr size_t growableBytes = 12 * 1024;
// A grown input is never larger than this (nor than libFuzzer's -max_len).
constexpr size_t grownBytes = 32 * 1024;

// One step into a JSON value: a member's key, or an element's index when `index` is set.
struct Step
{
    QString key;
    qsizetype index = -1;
};
using Path = QList<Step>;

QJsonValue child(const QJsonValue& value, const Step& step)
{
    return step.index >= 0 ? value.toArray().at(step.index) : value.toObject().value(step.key);
}

// `value` with the part at `path` replaced by what `edit` makes of it.
QJsonValue edited(const QJsonValue& value, const Path& path, qsizetype depth,
    const std::function<QJsonValue(const QJsonValue&)>& edit)
{
    if (depth == path.size())
        return edit(value);
    const Step& step = path.at(depth);
    const QJsonValue inner = edited(child(value, step), path, depth + 1, edit);
    if (step.index >= 0) {
        QJsonArray array = value.toArray();
        array.replace(step.index, inner);
        return array;
    }
    QJsonObject object = value.toObject();
    object.insert(step.key, inner);
    return object;
}

QJsonValue at(const QJsonValue& root, const Path& path)
{
    QJsonValue value = root;
    for (const Step& step : path)
        value = child(value, step);
    return value;
}

// Every non-empty list in the document and every object member named `name` (any depth), so
// that one can be picked at random. Long lists are looked into through their first few entries.
void collect(const QJsonValue& value, Path& path, QList<Path>& lists, const QString& name, QList<Path>& named)
{
    if (value.isArray()) {
        const QJsonArray array = value.toArray();
        if (!array.isEmpty())
            lists.append(path);
        for (qsizetype i = 0; i < std::min<qsizetype>(array.size(), 4); ++i) {
            path.append({QString(), i});
            collect(array.at(i), path, lists, name, named);
            path.removeLast();
        }
    } else if (value.isObject()) {
        const QJsonObject object = value.toObject();
        for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
            path.append({it.key(), -1});
            if (it.key() == name)
                named.append(path);
            collect(it.value(), path, lists, name, named);
            path.removeLast();
        }
    }
}

class Grower
{
public:
    explicit Grower(unsigned seed)
        : random_(seed)
    {
    }

    int below(int n) { return int(random_() % unsigned(std::max(1, n))); }

    // How many times its entries a grown place holds: mostly a few, now and then tens. Larger
    // counts come of growing a grown input again, while it is small.
    int growth()
    {
        static constexpr int factors[] = {2, 4, 8, 16, 64};
        return factors[below(int(std::size(factors)))];
    }

    // The document grown in one place by at most `room` bytes, or nothing when the chosen place is
    // not in it.
    std::optional<QJsonValue> grow(const QJsonValue& root, int factor, qsizetype room)
    {
        room_ = room;
        switch (below(7)) {
        case 0:
            return repeatEntry(root, factor);
        case 1:
            return lengthenWindows(root, factor);
        case 2:
            return lengthenTimeline(root, factor);
        case 3:
            return nameSignals(root, factor);
        case 4:
            return repeatNames(root, factor);
        case 5:
            return dropNewerShape(root);
        default:
            return repeatEntry(root, factor);
        }
    }

private:
    static qsizetype bytesOf(const QJsonValue& value)
    {
        if (value.isObject())
            return QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact).size() + 1;
        if (value.isArray())
            return QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact).size() + 1;
        return value.isString() ? value.toString().size() + 3 : 16;
    }

    // The entries a place of `have` grows to: `factor` times as many (an empty one grows from one),
    // or fewer where entries of `entryBytes` each would not fit in the room left.
    int fit(int factor, qsizetype have, qsizetype entryBytes) const
    {
        const qsizetype wanted = std::max<qsizetype>(have, 1) * factor;
        return int(std::min<qsizetype>(wanted, have + room_ / std::max<qsizetype>(1, entryBytes)));
    }

    QList<Path> places(const QJsonValue& root, const QString& name, QList<Path>* lists = nullptr)
    {
        QList<Path> found;
        QList<Path> allLists;
        Path path;
        collect(root, path, allLists, name, found);
        if (lists)
            *lists = std::move(allLists);
        return found;
    }

    // One entry of a list repeated to `factor` times the list's length.
    std::optional<QJsonValue> repeatEntry(const QJsonValue& root, int factor)
    {
        // The lists a service sizes by the conversation, picked half the time: among the hundreds
        // of short lists of a report they would seldom come up.
        static const QStringList sized {QStringLiteral("labels"), QStringLiteral("top_labels"),
            QStringLiteral("dominant_loops"), QStringLiteral("dominant_states"), QStringLiteral("episodePatterns"),
            QStringLiteral("evidence"), QStringLiteral("buckets"), QStringLiteral("canonical_timeline"),
            QStringLiteral("scenes"), QStringLiteral("messageExcerpts"), QStringLiteral("drivers"),
            QStringLiteral("phases"), QStringLiteral("participants"), QStringLiteral("signals"),
            QStringLiteral("items"), QStringLiteral("points"), QStringLiteral("changepoints"),
            QStringLiteral("neon_flow_points"), QStringLiteral("exemplar_refs")};
        QList<Path> lists;
        places(root, QString(), &lists);
        if (below(2) == 0) {
            QList<Path> named;
            for (const Path& path : std::as_const(lists))
                if (sized.contains(path.last().key))
                    named.append(path);
            if (!named.isEmpty())
                lists = std::move(named);
        }
        if (lists.isEmpty())
            return std::nullopt;
        const Path& path = lists.at(below(int(lists.size())));
        const int pick = below(1 << 16);
        return edited(root, path, 0, [this, factor, pick](const QJsonValue& value) -> QJsonValue {
            QJsonArray array = value.toArray();
            const QJsonValue entry = array.at(pick % array.size());
            const int target = fit(factor, array.size(), bytesOf(entry));
            while (array.size() < target)
                array.append(entry);
            return array;
        });
    }

    // The label progression's `x` carried on to `factor` times its days, its other lists as they were.
    std::optional<QJsonValue> lengthenWindows(const QJsonValue& root, int factor)
    {
        const QList<Path> found = places(root, QStringLiteral("label_progression_v1"));
        if (found.isEmpty())
            return std::nullopt;
        Path path = found.at(below(int(found.size())));
        path.append({QStringLiteral("x"), -1});
        return edited(root, path, 0, [this, factor](const QJsonValue& value) -> QJsonValue {
            QJsonArray x = value.toArray();
            const int target = fit(factor, x.size(), 13);
            QDate day = QDate::fromString(x.isEmpty() ? QString() : x.last().toString(), Qt::ISODate);
            if (!day.isValid())
                day = QDate(2020, 1, 1);
            while (x.size() < target) {
                day = day.addDays(1);
                x.append(day.toString(Qt::ISODate));
            }
            return x;
        });
    }

    // A timeline carried on to `factor` times its buckets: copies of its last bucket, or empty ones.
    std::optional<QJsonValue> lengthenTimeline(const QJsonValue& root, int factor)
    {
        QList<Path> found = places(root, QStringLiteral("canonical_timeline"));
        for (Path path : places(root, QStringLiteral("timeline"))) {
            if (at(root, path).isObject())
                path.append({QStringLiteral("buckets"), -1});
            found.append(path);
        }
        if (found.isEmpty())
            return std::nullopt;
        const Path& path = found.at(below(int(found.size())));
        const bool empty = below(2) == 0;
        return edited(root, path, 0, [this, factor, empty](const QJsonValue& value) -> QJsonValue {
            QJsonArray buckets = value.toArray();
            QJsonObject last = buckets.isEmpty() ? QJsonObject() : buckets.last().toObject();
            const int target = fit(factor, buckets.size(), empty ? 3 : bytesOf(last) + 16);
            const double span = 86'400'000;
            while (buckets.size() < target) {
                if (empty) {
                    buckets.append(QJsonObject());
                    continue;
                }
                const qsizetype index = buckets.size();
                last.insert(QStringLiteral("index"), double(index));
                last.insert(QStringLiteral("start"), last.value(QStringLiteral("end")).toDouble(1.7e12));
                last.insert(QStringLiteral("end"), last.value(QStringLiteral("start")).toDouble() + span);
                buckets.append(last);
            }
            return buckets;
        });
    }

    // One bucket's signals of one side given `factor` times as many names.
    std::optional<QJsonValue> nameSignals(const QJsonValue& root, int factor)
    {
        const QList<Path> found = places(root, QStringLiteral("participant_signals"));
        if (found.isEmpty())
            return std::nullopt;
        Path path = found.at(below(int(found.size())));
        path.append({below(2) ? QStringLiteral("sent") : QStringLiteral("received"), -1});
        return edited(root, path, 0, [this, factor](const QJsonValue& value) -> QJsonValue {
            QJsonObject names = value.toObject();
            const int target = fit(factor, names.size(), 24);
            for (int i = 0; names.size() < target; ++i)
                names.insert(QStringLiteral("signal_%1").arg(i), 0.25);
            return names;
        });
    }

    // A member the service sends in its newer shape taken out, so that the readers fall back on the
    // older one (the label progression's absence leaves the taxonomy's timeline and top labels).
    std::optional<QJsonValue> dropNewerShape(const QJsonValue& root)
    {
        static const QStringList newer {QStringLiteral("label_progression_v1"), QStringLiteral("timeline"),
            QStringLiteral("neon_flow_points"), QStringLiteral("cinematic")};
        const QList<Path> found = places(root, newer.at(below(int(newer.size()))));
        if (found.isEmpty())
            return std::nullopt;
        Path path = found.at(below(int(found.size())));
        const QString key = path.takeLast().key;
        return edited(root, path, 0, [&key](const QJsonValue& value) -> QJsonValue {
            QJsonObject object = value.toObject();
            object.remove(key);
            return object;
        });
    }

    // A list of named entries (labels, ids, loop and episode types) grown `factor` times, every
    // entry under one name, or each under a name of its own.
    std::optional<QJsonValue> repeatNames(const QJsonValue& root, int factor)
    {
        static const QStringList keys {QStringLiteral("label"), QStringLiteral("id"), QStringLiteral("loop_type"),
            QStringLiteral("recurrence_type"), QStringLiteral("episode_id"), QStringLiteral("key")};
        QList<Path> lists;
        places(root, QString(), &lists);
        QList<std::pair<Path, QString>> named;
        for (const Path& path : lists) {
            const QJsonValue first = at(root, path).toArray().first();
            for (const QString& key : keys)
                if (first.toObject().contains(key))
                    named.append({path, key});
        }
        if (named.isEmpty())
            return std::nullopt;
        const std::pair<Path, QString>& place = named.at(below(int(named.size())));
        const QString key = place.second;
        const bool same = below(2) == 0;
        return edited(root, place.first, 0, [this, &key, factor, same](const QJsonValue& value) -> QJsonValue {
            QJsonArray array = value.toArray();
            const QJsonObject first = array.first().toObject();
            const int target = fit(factor, array.size(), bytesOf(first) + 16);
            for (qsizetype i = array.size(); i < target; ++i) {
                QJsonObject entry = array.at(i % array.size()).toObject();
                entry.insert(key, same ? first.value(key) : QJsonValue(QStringLiteral("%1_%2").arg(key).arg(i)));
                array.append(entry);
            }
            return array;
        });
    }

    std::minstd_rand random_;
    qsizetype room_ = 0;
};

} // namespace

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned int seed)
{
    Grower grower(seed);
    if (grower.below(4) == 0 || size > growableBytes)
        return LLVMFuzzerMutate(data, size, maxSize);
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size)), &error);
    if (error.error != QJsonParseError::NoError || document.isNull())
        return LLVMFuzzerMutate(data, size, maxSize);
    const QJsonValue root = document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array());
    // One to three places grown at once, since a costly reply often grows two lists together (the
    // windows and the labels, the loops and the episodes), sharing the room left. A grown reply that
    // does not fit is tried again smaller, down to twice the entries.
    const size_t limit = std::min(maxSize, grownBytes);
    const int places = 1 + grower.below(3);
    const qsizetype room = std::max<qsizetype>(0, qsizetype(limit) - qsizetype(size)) / places;
    for (int factor = grower.growth(); factor >= 2; factor /= 2) {
        std::optional<QJsonValue> grown;
        for (int place = 0; place < places; ++place) {
            if (std::optional<QJsonValue> next = grower.grow(grown.value_or(root), factor, room))
                grown = std::move(next);
        }
        if (!grown)
            break;
        const QByteArray bytes = grown->isObject() ? QJsonDocument(grown->toObject()).toJson(QJsonDocument::Compact)
                                                   : QJsonDocument(grown->toArray()).toJson(QJsonDocument::Compact);
        if (size_t(bytes.size()) <= limit) {
            std::memcpy(data, bytes.constData(), size_t(bytes.size()));
            return size_t(bytes.size());
        }
    }
    return LLVMFuzzerMutate(data, size, maxSize);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<qv::JobReport> report = qv::ReportPayload::parse(bytes);
    if (!report)
        return 0;
    // Flow points read from their text (as the decode reads plain ones) give what the parsed reply's
    // points give.
    if (const std::shared_ptr<const qv::FlowReadings>& readings = report->metrics.flowReadings()) {
        const QJsonValue whole = qv::ReportTextBound::bounded(QJsonValue(QJsonDocument::fromJson(bytes).object()));
        const QJsonObject metrics = whole[QLatin1StringView("results")][QLatin1StringView("metrics")].toObject();
        if (!(qv::FlowReadings::read(metrics) == *readings))
            __builtin_trap();
    }

    const qv::CinematicExhibits exhibits = qv::CinematicExhibits::build(report->results);
    if (!exhibits.scenes.empty() && exhibits.scenes.size() != 10)
        __builtin_trap(); // a built set holds one scene per exhibit

    // The reveal's preparation of the narrated scenes: finding cards, beats, signal ribbons.
    if (report->report) {
        const qv::RevealPresentation presentation = qv::RevealPresentation::prepare(*report->report, report->metrics);
        if (presentation.signalPlaybacks.size() != report->report->scenes.size())
            __builtin_trap(); // one entry per scene
    }

    // The signal lab's data, with the names the exhibits found.
    if (const std::optional<QJsonObject> progression = qv::TaxonomyModel::rawProgression(report->results)) {
        if (const std::optional<qv::SignalLabData> lab
            = qv::SignalLabData::fromProgression(*progression, exhibits.names.you, exhibits.names.partner, {})) {
            for (const qv::SignalLabData::Lens& lens : lab->lenses())
                (void)lens;
            (void)lab->familiesPresent();
        }
    }

    // The chart builder: its picker, then as many lines as it takes, drawn with their ranges.
    if (report->timeline) {
        qv::ChartLab lab(*report->timeline);
        lab.open();
        const QStringList signalNames = lab.pickerSignals();
        // The first is the message counts, which open() has drawn already.
        for (qsizetype i = 1; i < signalNames.size() && !lab.limitReached(); ++i)
            lab.toggle(
                {signalNames.at(i), i % 2 ? qv::ChartLabSelection::Side::them : qv::ChartLabSelection::Side::you});
        for (const qv::ChartLabSelection& selection : lab.selected())
            (void)lab.rangeText(selection);
        (void)lab.lines(1.0);
        (void)lab.xDomain();
        (void)lab.yDomain();
        (void)lab.dateRange(1.0);
    }
    return 0;
}
