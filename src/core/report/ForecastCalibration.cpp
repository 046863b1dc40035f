/*
 * Builds a forecast from generic JSON and lists a horizon's risks as labelled rows.
 * ForecastCalibration::build reads the general fields, then passes each horizon's value and its
 * fixed label to ForecastHorizon::build. Both return nothing when the value is not an object or
 * holds no content worth showing, so a caller needs no separate test for emptiness.
 */
#include "core/report/ForecastCalibration.h"

namespace qv {

QList<ForecastHorizon::Risk> ForecastHorizon::risks() const
{
    QList<Risk> rows;
    // The test is for presence, not size, so a risk of 0 still gets a row. Repair alone is marked
    // false, because a higher likelihood of repair is good news.
    if (escalationRisk)
        rows.append({ QStringLiteral("Escalation"), *escalationRisk, true });
    if (repairLikelihood)
        rows.append({ QStringLiteral("Repair"), *repairLikelihood, false });
    if (disconnectRisk)
        rows.append({ QStringLiteral("Disconnect"), *disconnectRisk, true });
    return rows;
}

std::optional<ForecastHorizon> ForecastHorizon::build(const std::optional<JSONValue>& value, const QString& label)
{
    if (!value || !value->isObject())
        return std::nullopt;
    ForecastHorizon horizon;
    horizon.label = label;
    horizon.likelyStates = value->strings({ u"likely_states" });
    horizon.escalationRisk = value->number({ u"escalation_risk" });
    horizon.repairLikelihood = value->number({ u"repair_likelihood" });
    horizon.disconnectRisk = value->number({ u"disconnect_risk" });
    horizon.confidence = value->number({ u"confidence" });
    // Confidence alone does not make a horizon, as there would be nothing for it to qualify.
    if (horizon.likelyStates.isEmpty() && !horizon.escalationRisk && !horizon.repairLikelihood
        && !horizon.disconnectRisk)
        return std::nullopt;
    // Equality includes this id, so two builds from the same JSON compare unequal.
    horizon.id = QUuid::createUuid();
    return horizon;
}

std::optional<ForecastCalibration> ForecastCalibration::build(const std::optional<JSONValue>& value)
{
    if (!value || !value->isObject())
        return std::nullopt;
    const JSONValue& v = *value;
    ForecastCalibration forecast;
    forecast.summary = v.string({ u"calibrationSummary", u"summary" });
    if (const std::optional<JSONValue> hit = v[u"forecastHit"])
        forecast.forecastHit = hit->boolValue();
    if (const std::optional<JSONValue> thin = v[u"insufficient_evidence"])
        forecast.insufficientEvidence = thin->boolValue().value_or(false);
    forecast.watchlist = v.strings({ u"watchlist" });
    // The order of this table is the order of the horizons in the result.
    static const std::pair<QStringView, QString> table[] = {
        { u"horizon_24h", QStringLiteral("Next 24 hours") },
        { u"horizon_72h", QStringLiteral("Next 3 days") },
    };
    for (const auto& [key, label] : table) {
        if (std::optional<ForecastHorizon> horizon = ForecastHorizon::build(v[key], label))
            forecast.horizons.append(std::move(*horizon));
    }
    // insufficientEvidence is not counted as content, so that flag on its own yields no forecast.
    if (!forecast.summary && !forecast.forecastHit && forecast.horizons.isEmpty() && forecast.watchlist.isEmpty())
        return std::nullopt;
    return forecast;
}

} // namespace qv
