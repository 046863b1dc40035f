#pragma once

// The receipts of a scene: up to four quotes that anchor its insight, the turning point's pair first,
// then the scene's evidence, each quote once (same text from the same speaker), under a header that
// counts them. Nothing at all without receipts.

#include "core/report/CinematicReport.h"

#include <QWidget>

namespace qv {

class ReceiptList : public QWidget
{
    Q_OBJECT

public:
    static constexpr int limit = 4;

    explicit ReceiptList(const CinematicScene& scene, QWidget* parent = nullptr);

    static QList<SceneQuote> items(const CinematicScene& scene);
    // "1 anchored moment", "3 anchored moments".
    static QString countLine(qsizetype n);
};

} // namespace qv
