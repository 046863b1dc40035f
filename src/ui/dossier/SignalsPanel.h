#pragma once

// The close of the overview tab: the report's signal traces, that is the chart builder over the
// bucketed timeline under a short heading and the two-person legend; a note when the read has no
// timeline.

#include "core/report/TimelineSeries.h"
#include "ui/dossier/DossierSeams.h"

#include <optional>

#include <QWidget>

namespace qv {

class SignalsPanel : public QWidget
{
    Q_OBJECT

public:
    static constexpr const char* noTimelineNote = "This read has no timeline series.";

    SignalsPanel(const std::optional<TimelineSeries>& timeline, double width,
        const DossierSeams& seams = DossierSeams::shared(), QWidget* parent = nullptr);

    // The heading's note for a timeline with buckets.
    static QString note(const TimelineSeries& timeline);
};

} // namespace qv
