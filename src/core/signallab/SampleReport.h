#pragma once

// The public sample report: an article about one fictional couple's finished read with its chart
// data, shipped as two resources ("public-sample-report.json" and "public-sample-chart-data.json").
// It holds what the sample page shows: the article's text and counts, four day-by-day series for
// its inline charts, and a signal-lab data set built from the chart data. It has nothing to do with
// the built-in sample read the reveal plays.

#include "core/signallab/SignalLabData.h"

#include <optional>

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace qv {

struct SampleReport
{
    // One section of the article, told apart by its id.
    struct Section
    {
        QString id;
        QString title;
        QStringList paragraphs;

        friend bool operator==(const Section&, const Section&) = default;
    };

    // One series of an inline chart.
    struct Ribbon
    {
        QString label;
        // Opaque 0xRRGGBB.
        quint32 color = 0;
        // Read against chartDates by position.
        QList<std::optional<double>> values;

        friend bool operator==(const Ribbon&, const Ribbon&) = default;
    };

    // An inline chart shown after a section.
    struct Chart
    {
        QString title;
        // Shown under the plot.
        QString note;
        QList<Ribbon> ribbons;

        friend bool operator==(const Chart&, const Chart&) = default;
    };

    // Where the application keeps the two resources.
    static const QString bundledResources;

    QString title;
    QString disclosure;
    QString limitations;
    qint64 messageCount = 0;
    qint64 days = 0;
    QList<Section> sections;
    QString youLabel;
    QString themLabel;
    // One timestamp per measured day (milliseconds since 1970 UTC): the lab's timestamps.
    QList<double> chartDates;
    // Escalation per 100 messages, per measured day.
    QList<std::optional<double>> escalation;
    // Repair rate per measured day.
    QList<std::optional<double>> repair;
    // Percent of each person's messages that carried affection, per day; missing where that person
    // sent nothing.
    QList<std::optional<double>> affectionYou;
    QList<std::optional<double>> affectionThem;
    SignalLabData lab;

    // Reads "public-sample-report.json" and "public-sample-chart-data.json" from `folder` (the
    // application's resources unless another is given). None when a file is missing or is not a JSON
    // object, when the chart data lacks its progression or its participant labels, or when the
    // progression gives no data set; every other missing value takes its default.
    static std::optional<SampleReport> load(const QString& folder = bundledResources);

    // The inline charts to show right after the section with this id; usually none.
    QList<Chart> charts(QStringView after) const;

    friend bool operator==(const SampleReport&, const SampleReport&) = default;
};

} // namespace qv
