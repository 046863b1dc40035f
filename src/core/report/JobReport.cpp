/*
 * Decodes a job reply into a JobReport. Top-level fields are read one by one, so a bad one costs
 * only itself, while readResults accepts or rejects the nested results as a whole. The metrics,
 * dossier, results tree and route keep their defaults here.
 */
#include "core/report/JobReport.h"

#include "core/report/JSONReaders.h"

#include <QJsonObject>

namespace qv {

namespace {

QLatin1StringView key(const char* name)
{
    return QLatin1StringView(name);
}

struct ResultsRecord
{
    std::optional<CinematicReport> cinematic;
    std::optional<TimelineSeries> timeline;
    std::optional<CinematicReport> summaryCinematic;
};

// A strict optional field: missing or null is absent; anything present must decode.
template <typename T> bool readStrict(const QJsonValue& value, std::optional<T>& out)
{
    if (value.isUndefined() || value.isNull())
        return true;
    // A failed decode leaves the field empty and returns false, which makes readResults give up
    // the whole record.
    out = T::decode(value);
    return out.has_value();
}

std::optional<ResultsRecord> readResults(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject results = value.toObject();
    ResultsRecord record;
    if (!readStrict(results.value(key("cinematic")), record.cinematic)
        || !readStrict(results.value(key("timeline")), record.timeline))
        return std::nullopt;
    const QJsonValue summary = results.value(key("llmSummary"));
    if (!summary.isUndefined() && !summary.isNull()) {
        // A malformed summary report rejects the record even when the main one decoded well.
        if (!summary.isObject() || !readStrict(summary.toObject().value(key("cinematic")), record.summaryCinematic))
            return std::nullopt;
    }
    return record;
}

} // namespace

std::optional<JobReport> JobReport::decode(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject o = value.toObject();
    JobReport job;
    job.jobId = readText(o, key("jobId"));
    job.status = decodeJobStatus(o.value(key("status")));
    job.messageCount = readInteger(o, key("messageCount"));
    job.totalMessages = readInteger(o, key("totalMessages"));
    job.resultsAvailable = readBool(o, key("resultsAvailable"));
    job.resultsInline = readBool(o, key("resultsInline"));
    job.stage = readText(o, key("stage"));
    job.completedAt = readText(o, key("completedAt"));
    job.serverMessage = readText(o, key("message"));
    // The progress message stands in only when no text could be read from "message".
    if (!job.serverMessage)
        job.serverMessage = readText(o, key("progressMessage"));
    // A rejected record leaves report and timeline absent but keeps the fields already read.
    if (const std::optional<ResultsRecord> results = readResults(o.value(key("results")))) {
        // The report inside the summary is used only when the results have none of their own.
        job.report = results->cinematic ? results->cinematic : results->summaryCinematic;
        job.timeline = results->timeline;
    }
    return job;
}

} // namespace qv
