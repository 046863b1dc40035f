#pragma once

// The lower half of the insights tab: what the service has learned about the relationship across
// its reads. Up to seven titled sections, each only when its part of the pattern layer is there:
// who this reads as, what changed since last time, the loops that keep returning, what sets them
// off, what the model expects next, what recurs across every run, and the silences. An empty
// pattern layer draws nothing at all.

#include "core/report/RelationshipOS.h"

#include <QWidget>

namespace qv {

class PatternsPanel : public QWidget
{
    Q_OBJECT

public:
    struct DeltaEntry
    {
        QString key;
        double value = 0;
    };

    PatternsPanel(const RelationshipOS& os, double width, QWidget* parent = nullptr);

    // The deltas in code-point order of their names.
    static QList<DeltaEntry> deltaEntries(const RerunTimeline& timeline);

private:
    QWidget* identityBlock(const RelationshipIdentity& identity);
    QWidget* timelineBlock(const RerunTimeline& timeline);
    QWidget* runComparison(const TimelineRun& current, const std::optional<TimelineRun>& previous);
    QWidget* runPlate(const QString& title, const TimelineRun& run, const QColor& tint);
    static QWidget* deltaPlate(const DeltaEntry& entry);
    QWidget* loops();
    QWidget* triggers();
    QWidget* forecastBlock(const ForecastCalibration& forecast);
    QWidget* horizonPlate(const ForecastHorizon& horizon);
    QWidget* memoryBlock(const PatternMemory& memory);
    QWidget* patternRows(const QString& title, const QList<PatternRow>& rows, const QColor& tint);
    QWidget* gapBlock(const GapInsights& gaps);
    QWidget* gapPlate(const QString& label, double seconds);

    RelationshipOS m_os;
};

} // namespace qv
