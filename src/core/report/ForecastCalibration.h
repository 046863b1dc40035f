#pragma once

// What the analysis expects over the next 24 hours and the next 3 days: the likely states and three
// risk figures per horizon (fractions, 0.4 meaning 40 percent), a watchlist, and whether the
// evidence was too thin to forecast.

#include "core/report/JSONValue.h"

#include <optional>

#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

namespace qv {

struct ForecastHorizon
{
    struct Risk
    {
        QString label;
        double value = 0;
        // Higher is a warning sign.
        bool rising = false;
        friend bool operator==(const Risk&, const Risk&) = default;
    };

    QUuid id; // fresh on every build
    QString label;
    QStringList likelyStates;
    std::optional<double> escalationRisk;
    std::optional<double> repairLikelihood;
    std::optional<double> disconnectRisk;
    std::optional<double> confidence;

    // Escalation, Repair and Disconnect, each when present.
    QList<Risk> risks() const;

    static std::optional<ForecastHorizon> build(const std::optional<JSONValue>& value, const QString& label);

    friend bool operator==(const ForecastHorizon&, const ForecastHorizon&) = default;
};

struct ForecastCalibration
{
    std::optional<QString> summary;
    std::optional<bool> forecastHit;
    QList<ForecastHorizon> horizons; // next 24 hours, then next 3 days, each when sent
    QStringList watchlist;
    bool insufficientEvidence = false;

    static std::optional<ForecastCalibration> build(const std::optional<JSONValue>& value);

    friend bool operator==(const ForecastCalibration&, const ForecastCalibration&) = default;
};

} // namespace qv
