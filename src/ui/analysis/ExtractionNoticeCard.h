#pragma once

// Asks the user to check that the right conversation was found when the service read fewer messages
// than the file suggests. Read-only: the sheet's own buttons continue or close.

#include "core/jobs/ExtractionNotice.h"

#include <QWidget>

namespace qv {

class ExtractionNoticeCard : public QWidget
{
    Q_OBJECT

public:
    explicit ExtractionNoticeCard(const ExtractionNotice& notice, QWidget* parent = nullptr);
};

} // namespace qv
