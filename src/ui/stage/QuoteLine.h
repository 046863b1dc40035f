#pragma once

// One quoted message: its time label, the quote in the serif face, and "— speaker", indented beside a
// one-point rule (accent with emphasis, as in a turning point; a plain stroke otherwise).

#include "core/report/SceneParts.h"

#include <QWidget>

namespace qv {

class QuoteLine : public QWidget
{
    Q_OBJECT

public:
    QuoteLine(const SceneQuote& quote, bool emphasis, QWidget* parent = nullptr);

    // "— " and the speaker as stored; none without a speaker.
    static std::optional<QString> attribution(const SceneQuote& quote);
};

} // namespace qv
