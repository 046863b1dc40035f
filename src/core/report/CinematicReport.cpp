/*
 * Turns the JSON of a report into scenes and report-wide fields, and derives a few display values
 * from them. CinematicReport::decode walks the scene array, hands each entry up to the limit to
 * CinematicScene::decode, and then reads the remaining fields independently of how the scenes
 * fared. Both decoders fail only when their value is not an object; unreadable text fields become
 * absent and unreadable text lists empty. The scene total is settled last, because it may depend
 * on how many entries were sent.
 */
#include "core/report/CinematicReport.h"

#include "core/report/JSONReaders.h"

#include <algorithm>

#include <QJsonArray>
#include <QJsonObject>
#include <QUuid>

namespace qv {

namespace {

QLatin1StringView key(const char* name)
{
    // The view does not copy the characters, so the argument must outlive it; the string literals
    // passed in this code do.
    return QLatin1StringView(name);
}

} // namespace

std::optional<CinematicScene::VisualSpec> CinematicScene::VisualSpec::decode(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    VisualSpec spec;
    if (!readStrictText(value.toObject().value(key("kind")), spec.kind))
        return std::nullopt;
    return spec;
}

std::chrono::milliseconds CinematicScene::pause() const
{
    if (!pauseMs)
        return std::chrono::milliseconds(2600);
    // A pauseMs of 200 gives 900 ms and 20000 gives 9000 ms. Zero also gives 900 ms, since the
    // default applies only when the field is absent.
    return std::chrono::milliseconds(std::clamp<qint64>(*pauseMs, 900, 9000));
}

QString CinematicScene::label() const
{
    // Works on a copy, so the id itself keeps its underscores: "first_shift" is labelled "first
    // shift".
    QString text = id;
    return text.replace(u'_', u' ');
}

bool CinematicScene::hasUncertainty() const
{
    // A note made only of white space counts as no uncertainty.
    return uncertaintyNote && !uncertaintyNote->trimmed().isEmpty();
}

std::optional<CinematicScene> CinematicScene::decode(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject o = value.toObject();
    CinematicScene scene;
    // An empty id that was sent is kept as it is. A generated one differs on each decode, so two
    // decodes of the same scene without an id compare unequal.
    scene.id = readText(o, key("id")).value_or(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
    scene.headline = readText(o, key("headline")).value_or(QString());
    scene.subhead = readText(o, key("subhead"));
    scene.insight = readText(o, key("insight"));
    scene.voiceover = readText(o, key("voiceover"));
    scene.whyItMatters = readText(o, key("whyItMatters"));
    scene.storyRole = readText(o, key("storyRole"));
    scene.claimType = readText(o, key("claimType"));
    scene.confidenceBand = readText(o, key("confidenceBand"));
    scene.temporalFocus = readText(o, key("temporalFocus"));
    scene.uncertaintyNote = readText(o, key("uncertaintyNote"));
    scene.evidenceRefs = readTextListOrEmpty(o, key("evidenceRefs"));
    scene.metricBindings = readTextListOrEmpty(o, key("metricBindings"));
    scene.signalKeys = readTextListOrEmpty(o, key("signalKeys"));
    scene.pauseMs = readInteger(o, key("pauseMs"));
    scene.visualSpec = VisualSpec::decode(o.value(key("visualSpec")));
    scene.questionConnection = readText(o, key("questionConnection"));
    scene.whatChanged = readText(o, key("whatChanged"));
    scene.whatItCaused = readText(o, key("whatItCaused"));
    scene.whatItMeansNow = readText(o, key("whatItMeansNow"));
    // A list that cannot be decoded becomes an empty one and the scene survives. Within a readable
    // list, entries without quote text are dropped one by one.
    for (SceneQuote& quote : SceneQuote::decodeList(o.value(key("evidence"))).value_or(QList<SceneQuote>())) {
        if (!quote.quote.isEmpty())
            scene.evidence.append(std::move(quote));
    }
    scene.turningPoint = TurningPoint::decode(o.value(key("turningPoint")));
    // A turning point that decodes but holds nothing is made absent, so callers need to test only
    // for presence.
    if (scene.turningPoint && scene.turningPoint->isEmpty())
        scene.turningPoint.reset();
    scene.cta = SceneCTA::decode(o.value(key("cta")));
    const QJsonValue metrics = o.value(key("sceneMetrics"));
    // Missing and null both mean no metrics. Any other value is kept in its generic form, whatever
    // its type.
    if (!metrics.isUndefined() && !metrics.isNull())
        scene.sceneMetrics = JSONValue(metrics);
    return scene;
}

qint64 CinematicReport::declaredTotal() const
{
    // For a report built by decode the fallback applies when neither a count was sent nor scenes
    // were cut.
    return totalSceneCount.value_or(scenes.size());
}

std::optional<CinematicReport> CinematicReport::decode(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject o = value.toObject();
    CinematicReport report;
    // Stays absent unless the list was cut, so that an ordinary report does not gain a total it
    // was not sent.
    std::optional<qint64> sent;
    const QJsonValue scenes = o.value(key("scenes"));
    if (scenes.isArray()) {
        const QJsonArray array = scenes.toArray();
        // Bounded by the limit, so an oversized array does not reserve room for scenes that will
        // not be kept.
        report.scenes.reserve(std::min(array.size(), maximumScenes));
        for (const QJsonValue& element : array) {
            // Past the scenes kept, an entry is only checked: one that is no scene still fails the list.
            std::optional<CinematicScene> scene = report.scenes.size() < maximumScenes
                ? CinematicScene::decode(element)
                : (element.isObject() ? std::optional(CinematicScene()) : std::nullopt);
            // Clearing must come with the break: otherwise the scenes before the bad entry would
            // remain as a shortened story.
            if (!scene) {
                report.scenes.clear();
                break;
            }
            if (report.scenes.size() < maximumScenes)
                report.scenes.append(std::move(*scene));
        }
        // With 1500 valid entries 1000 are kept and this becomes 1500. With exactly 1000 nothing
        // was cut, and after a bad entry the list is empty, so in both cases it stays absent.
        if (array.size() > report.scenes.size() && !report.scenes.isEmpty())
            sent = array.size();
    }
    report.globalThesis = readText(o, key("globalThesis"));
    report.hardTruth = readText(o, key("hardTruth"));
    report.storyArc = readText(o, key("storyArc"));
    report.secondaryInsight = readText(o, key("secondaryInsight"));
    report.signalAnchors = readTextListOrEmpty(o, key("signalAnchors"));
    report.projection = readText(o, key("projection"));
    report.actionPlan = readTextListOrEmpty(o, key("actionPlan"));
    report.schemaVersion = readText(o, key("schemaVersion"));
    // A report cut to the scenes kept still counts every scene it was sent.
    report.totalSceneCount = readInteger(o, key("totalSceneCount"));
    // A readable total from the service wins over the counted one, even when the two differ.
    if (!report.totalSceneCount)
        report.totalSceneCount = sent;
    report.questionResponse = QuestionResponse::decode(o.value(key("questionResponse")));
    return report;
}

} // namespace qv
