// Writes the report fuzz target's seeds from the sample report: the reply cut down to one of its
// blocks at a time (each block of the results, each analyzer of the metrics, each member of the
// taxonomy's data, each narrated scene), every list in it cut to its first few entries. Each seed is
// a few kilobytes, so the target runs hundreds of them a second and its mutator grows each part on
// its own; the whole sample (600 KB) would take most of a second a run. What the readers need of a
// block to take it in (eight windows for phases, four episodes for an outcome, two families) is
// kept; more windows, labels and entries are the mutator's to add.
//   report_payload_seeds <sample report> <output folder>
#include <algorithm>
#include <cstdio>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStringList>

namespace {

// Entries kept of a list of records (buckets, episodes, scenes, findings) and of a list of plain
// values (the windows' dates, a label's series).
constexpr qsizetype keptRecords = 4;
constexpr qsizetype keptValues = 16;
// Members kept of a map by name (a label's series by label, the families' totals): an object of
// more members than this, all of them lists or all numbers.
constexpr qsizetype keptNames = 8;
// A block whose cut seed is larger than this is left to its parts.
constexpr qsizetype seedBytes = 16 * 1024;

// The places whose every block becomes a seed of its own.
const QList<QStringList>& splitPlaces()
{
    static const QList<QStringList> places {{QStringLiteral("results")},
        {QStringLiteral("results"), QStringLiteral("metrics")},
        {QStringLiteral("results"), QStringLiteral("metrics"), QStringLiteral("taxonomy_142"), QStringLiteral("data")},
        {QStringLiteral("results"), QStringLiteral("cinematic"), QStringLiteral("scenes")}};
    return places;
}

bool isBlock(const QJsonValue& value)
{
    return value.isObject() || value.isArray();
}

bool isMapByName(const QJsonObject& object)
{
    if (object.size() <= keptNames)
        return false;
    const auto all = [&object](bool (QJsonValue::*is)() const) {
        return std::all_of(
            object.begin(), object.end(), [is](const QJsonValueConstRef& v) { return (QJsonValue(v).*is)(); });
    };
    return all(&QJsonValue::isArray) || all(&QJsonValue::isDouble);
}

QJsonValue cut(const QJsonValue& value)
{
    if (value.isArray()) {
        const QJsonArray array = value.toArray();
        const bool records
            = std::any_of(array.begin(), array.end(), [](const QJsonValueConstRef& v) { return isBlock(v); });
        const qsizetype kept = std::min(array.size(), records ? keptRecords : keptValues);
        QJsonArray cutArray;
        for (qsizetype i = 0; i < kept; ++i)
            cutArray.append(cut(array.at(i)));
        return cutArray;
    }
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        const qsizetype kept = isMapByName(object) ? keptNames : object.size();
        QJsonObject cutObject;
        for (auto it = object.constBegin(); it != object.constEnd() && cutObject.size() < kept; ++it)
            cutObject.insert(it.key(), cut(it.value()));
        return cutObject;
    }
    return value;
}

// `value` with only the way to `path` left: on each object along it the plain members (ids, counts,
// versions, which the readers look for beside a block) and the next step; on each list the one entry.
// The block at the end is cut.
QJsonValue only(const QJsonValue& value, const QStringList& path, qsizetype depth = 0)
{
    if (depth == path.size())
        return cut(value);
    const QString& step = path.at(depth);
    if (value.isArray())
        return QJsonArray {only(value.toArray().at(step.toLongLong()), path, depth + 1)};
    const QJsonObject object = value.toObject();
    QJsonObject kept;
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        if (!isBlock(it.value()))
            kept.insert(it.key(), it.value());
    }
    kept.insert(step, only(object.value(step), path, depth + 1));
    return kept;
}

QJsonValue at(const QJsonValue& root, const QStringList& path)
{
    QJsonValue value = root;
    for (const QString& step : path)
        value = value.isArray() ? value.toArray().at(step.toLongLong()) : value.toObject().value(step);
    return value;
}

bool write(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        std::fprintf(stderr, "Could not write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() != 3) {
        std::fprintf(stderr, "Usage: report_payload_seeds <sample report> <output folder>\n");
        return 2;
    }
    QFile sample(arguments.at(1));
    if (!sample.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "Could not read %s\n", qPrintable(arguments.at(1)));
        return 1;
    }
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(sample.readAll(), &error);
    if (!document.isObject()) {
        std::fprintf(
            stderr, "%s is not a JSON object: %s\n", qPrintable(arguments.at(1)), qPrintable(error.errorString()));
        return 1;
    }
    const QJsonValue root(document.object());

    // Seeds of an earlier build (and the whole sample an older script put here) go first.
    QDir output(arguments.at(2));
    if (output.exists() && !output.removeRecursively()) {
        std::fprintf(stderr, "Could not empty %s\n", qPrintable(output.path()));
        return 1;
    }
    if (!QDir().mkpath(output.path())) {
        std::fprintf(stderr, "Could not make %s\n", qPrintable(output.path()));
        return 1;
    }

    int written = 0;
    for (const QStringList& place : splitPlaces()) {
        const QJsonValue parent = at(root, place);
        QStringList steps;
        if (parent.isArray()) {
            for (qsizetype i = 0; i < parent.toArray().size(); ++i)
                steps.append(QString::number(i));
        } else {
            const QJsonObject object = parent.toObject();
            for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
                if (isBlock(it.value()))
                    steps.append(it.key());
            }
        }
        for (const QString& step : std::as_const(steps)) {
            const QStringList path = place + QStringList {step};
            const QJsonValue seed = only(root, path);
            const QByteArray bytes = QJsonDocument(seed.toObject()).toJson(QJsonDocument::Compact);
            if (bytes.size() > seedBytes)
                continue;
            if (!write(output.filePath(path.join(QLatin1Char('.'))), bytes))
                return 1;
            ++written;
        }
    }
    if (written == 0) {
        std::fprintf(stderr, "No block of %s made a seed\n", qPrintable(arguments.at(1)));
        return 1;
    }
    return 0;
}
