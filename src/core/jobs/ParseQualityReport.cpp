/*
 * Reads the counts and the nested verdict through a strict reader that is asked once, after the
 * members have been read, whether all went well. Coverage is worked out on demand from two of the
 * counts.
 */
#include "core/jobs/ParseQualityReport.h"

#include "core/jobs/StrictJsonObject.h"

#include <algorithm>

namespace qv {

std::optional<ParseQualityReport::Assessment> ParseQualityReport::Assessment::fromJson(const QJsonValue& value)
{
    StrictJsonObject json(value);
    Assessment assessment;
    assessment.level = json.text("level");
    assessment.summary = json.text("summary");
    assessment.warnings = json.textList("warnings");
    if (!json.ok())
        return std::nullopt;
    return assessment;
}

std::optional<double> ParseQualityReport::timestampCoverage() const
{
    if (!parsedMessages || *parsedMessages < 1 || !missingTimestamps)
        return std::nullopt;
    const double parsed = double(*parsedMessages);
    // With 200 parsed and 50 missing the share is 0.75; 250 missing would give -0.25, which the
    // clamp raises to 0.
    return std::clamp((parsed - double(*missingTimestamps)) / parsed, 0.0, 1.0);
}

std::optional<ParseQualityReport> ParseQualityReport::fromJson(const QJsonValue& value)
{
    StrictJsonObject json(value);
    ParseQualityReport report;
    report.parsedMessages = json.integer("parsedMessages");
    report.dedupedMessages = json.integer("dedupedMessages");
    report.missingTimestamps = json.integer("missingTimestamps");
    report.skippedLines = json.integer("skippedLines");
    const QJsonValue assessment = json.object().value(QStringLiteral("parseAssessment"));
    // An absent or null verdict is allowed and leaves the member empty, but one that is present
    // and unreadable fails the whole report.
    if (!assessment.isUndefined() && !assessment.isNull()) {
        report.parseAssessment = Assessment::fromJson(assessment);
        if (!report.parseAssessment)
            return std::nullopt;
    }
    if (!json.ok())
        return std::nullopt;
    return report;
}

} // namespace qv
