#pragma once

// Warns that the export's messages carry no dates or times, and says what the report cannot measure
// without them. Read-only: the sheet's own buttons continue or close.

#include "core/jobs/ParseQualityReport.h"
#include "core/jobs/TimestampNotice.h"

#include <optional>

#include <QWidget>

namespace qv {

class TimestampNoticeCard : public QWidget
{
    Q_OBJECT

public:
    TimestampNoticeCard(
        const TimestampNotice& notice, const std::optional<ParseQualityReport>& quality, QWidget* parent = nullptr);
};

} // namespace qv
