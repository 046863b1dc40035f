/*
 * Turns two JSON resources, an article and its chart data, into one report and picks the inline
 * charts that follow certain sections. load() is strict about what the charts depend on, namely
 * both files, the progression and the labels, and gives up without them. Elsewhere the helpers
 * replace a missing or mistyped value with a default or a gap. Series keep their gaps, because a
 * value is matched to its day by position. charts() then copies the loaded series into ribbons.
 */
#include "core/signallab/SampleReport.h"

#include "core/signallab/SignalLabMath.h"

#include <algorithm>
#include <cmath>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>

namespace qv {

const QString SampleReport::bundledResources = QStringLiteral(":/");

namespace {

// The id of the article's section about the couple themselves, chosen with the article.
const QString kCoupleSectionId = QStringLiteral("nora-and-eli");

// Beyond 2^53 a JSON number no longer names one whole count.
constexpr double kLargestCount = 9007199254740992.0;

// A file that cannot be opened, text that does not parse and a root that is an array all give the
// same empty result, so the caller cannot tell them apart.
std::optional<QJsonObject> readObject(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

// An empty string in the file is still a string and is kept; the fallback covers an absent key,
// null or another type.
QString textOr(const QJsonObject& object, QLatin1StringView key, const QString& fallback)
{
    const QJsonValue value = object.value(key);
    return value.isString() ? value.toString() : fallback;
}

// The whole part of a number; 0 for anything else, and for a number too large to be a count.
qint64 wholePart(const QJsonValue& value)
{
    if (!value.isDouble())
        return 0;
    const double number = value.toDouble();
    // Checked before the cast, since converting a double outside the range of qint64 is undefined.
    // Truncation goes towards zero: 12.9 gives 12 and -12.9 gives -12.
    if (!std::isfinite(number) || std::fabs(number) > kLargestCount)
        return 0;
    return qint64(std::trunc(number));
}

// One entry per element: the number, or missing for anything else. Not a list: no entries.
QList<std::optional<double>> numbers(const QJsonValue& value)
{
    QList<std::optional<double>> result;
    if (!value.isArray())
        return result;
    const QJsonArray array = value.toArray();
    result.reserve(array.size());
    // A null keeps its place: [1, null, 3] becomes 1, missing, 3. Dropping it would move the 3 to
    // the second day.
    for (const QJsonValue& element : array)
        result.append(element.isDouble() ? std::optional(element.toDouble()) : std::nullopt);
    return result;
}

QList<SampleReport::Section> readSections(const QJsonValue& value)
{
    const QJsonArray array = value.toArray();
    // One element that is not an object discards the whole list. An absent list arrives here as an
    // empty array, passes the check and gives no sections.
    if (!std::all_of(array.begin(), array.end(), [](const QJsonValue& element) { return element.isObject(); }))
        return {};
    QList<SampleReport::Section> result;
    for (const QJsonValue& element : array) {
        const QJsonObject object = element.toObject();
        const QJsonValue id = object.value(QLatin1StringView("id"));
        const QJsonValue title = object.value(QLatin1StringView("title"));
        // A section lacking its id or title is skipped alone, and the others stay.
        if (!id.isString() || !title.isString())
            continue;
        // Stays empty when the listed value is unusable; the section is still added with its
        // title.
        QStringList paragraphs;
        const QJsonValue listed = object.value(QLatin1StringView("paragraphs"));
        const QJsonArray items = listed.toArray();
        // A list with anything but texts is not a list of paragraphs.
        if (std::all_of(items.begin(), items.end(), [](const QJsonValue& item) { return item.isString(); })) {
            for (const QJsonValue& item : items)
                paragraphs.append(item.toString());
        }
        result.append({id.toString(), title.toString(), paragraphs});
    }
    return result;
}

// The percent of one person's messages that carried affection, per day. A day counts only when that
// person's message count is there and above 0; the shares are already fractions of those messages.
QList<std::optional<double>> affection(
    const QJsonObject& bySender, const QJsonObject& messageCounts, QLatin1StringView side)
{
    // For shares 0.25 and 0.5 with message counts 8 and 0, the result is 25 and missing. The
    // length follows the shares, so extra counts are ignored.
    const QList<std::optional<double>> shares
        = numbers(bySender.value(side).toObject().value(QLatin1StringView("Affection")));
    const QList<std::optional<double>> counts = numbers(messageCounts.value(side));
    QList<std::optional<double>> result;
    result.reserve(shares.size());
    for (qsizetype i = 0; i < shares.size(); ++i) {
        // The counts may be shorter than the shares. A day past their end is treated like a day
        // without messages, and the index test has to come first to keep the lookup in range.
        const bool sent = i < counts.size() && counts[i] && *counts[i] > 0;
        result.append(sent && shares[i] ? std::optional(*shares[i] * 100) : std::nullopt);
    }
    return result;
}

} // namespace

std::optional<SampleReport> SampleReport::load(const QString& folder)
{
    const QDir dir(folder);
    const auto document = readObject(dir.filePath(QStringLiteral("public-sample-report.json")));
    const auto chartData = readObject(dir.filePath(QStringLiteral("public-sample-chart-data.json")));
    if (!document || !chartData)
        return std::nullopt;

    const QJsonValue progressionValue = chartData->value(QLatin1StringView("progression"));
    const QJsonValue labelsValue = chartData->value(QLatin1StringView("participantLabels"));
    if (!progressionValue.isObject() || !labelsValue.isObject())
        return std::nullopt;
    const QJsonObject labels = labelsValue.toObject();
    // Checks each label in the object, including ones not used here. An empty object passes, and
    // the two defaults below apply.
    if (!std::all_of(labels.begin(), labels.end(), [](const QJsonValue& value) { return value.isString(); }))
        return std::nullopt;
    const QJsonObject progression = progressionValue.toObject();

    SampleReport report;
    report.youLabel = textOr(labels, QLatin1StringView("you"), QStringLiteral("You"));
    // The data calls the second person "partner" where the report's fields say "them"; the same
    // key selects that person's series further down.
    report.themLabel = textOr(labels, QLatin1StringView("partner"), QStringLiteral("Them"));
    // The labels have to be settled before this call, because they are passed into the data set.
    const auto lab = SignalLabData::fromProgression(progression, report.youLabel, report.themLabel, {});
    if (!lab)
        return std::nullopt;
    report.lab = *lab;
    report.sections = readSections(document->value(QLatin1StringView("sections")));

    // An absent or mistyped object turns into an empty one, so these series end up empty and the
    // load still succeeds.
    const QJsonObject timeSeries = chartData->value(QLatin1StringView("timeSeries")).toObject();
    report.escalation = numbers(timeSeries.value(QLatin1StringView("escalation_density_per_100")));
    report.repair = numbers(timeSeries.value(QLatin1StringView("repair_rate")));

    const QJsonObject bySender = progression.value(QLatin1StringView("by_sender")).toObject();
    const QJsonObject messageCounts = progression.value(QLatin1StringView("sender_message_counts")).toObject();
    report.affectionYou = affection(bySender, messageCounts, QLatin1StringView("you"));
    report.affectionThem = affection(bySender, messageCounts, QLatin1StringView("partner"));

    report.title = textOr(*document, QLatin1StringView("title"), QStringLiteral("Sample report"));
    report.disclosure = textOr(*document, QLatin1StringView("disclosure"), QString());
    report.limitations = textOr(*document, QLatin1StringView("limitations"), QString());
    report.messageCount = wholePart(document->value(QLatin1StringView("messageCount")));
    report.days = wholePart(document->value(QLatin1StringView("days")));
    // Taken from the lab, so it has to follow the assignment of report.lab. The inline series are
    // read against these dates by position.
    report.chartDates = report.lab.timestamps();
    return report;
}

// The id has to match exactly, including case. Renaming a section in the article without changing
// it here makes its chart disappear without an error.
QList<SampleReport::Chart> SampleReport::charts(QStringView after) const
{
    if (after == kCoupleSectionId) {
        return {{QStringLiteral("When the conversation heats up"),
            QStringLiteral("Escalation readings across every measured day."),
            {{QStringLiteral("Escalation"), 0xD9A35F, escalation}}}};
    }
    if (after == u"emotional-dynamics-warm-fast-and-poorly-cooled") {
        return {{QStringLiteral("Repair across the whole relationship"),
            QStringLiteral("All ") + QString::number(chartDates.size())
                + QStringLiteral(" measured days from the saved report. The chart builder below uses the same data."),
            {{QStringLiteral("Repair"), 0x8FCBD0, repair}}}};
    }
    if (after == u"green-lights") {
        // The lab's own colours of the two people are the first line tone of each side.
        return {{QStringLiteral("Who brings the warmth?"),
            QStringLiteral("Affection signals as a share of each person’s messages that day. Gaps mean that "
                           "person sent no messages."),
            {
                {youLabel + QStringLiteral(" · Affection"), SignalLabMath::tones(SignalLabMath::Side::you)[0],
                    affectionYou},
                {themLabel + QStringLiteral(" · Affection"), SignalLabMath::tones(SignalLabMath::Side::partner)[0],
                    affectionThem},
            }}};
    }
    return {};
}

} // namespace qv
