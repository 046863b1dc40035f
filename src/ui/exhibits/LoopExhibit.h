#pragma once

// The exhibit of the repeating sequence: its name and how often it appeared, its steps in order, a
// ledger of every recorded episode, the dated episodes on a timeline across the relationship, the
// behaviour families before, during and after the episodes, and how many episodes recur and settle.

#include "core/exhibits/ExhibitVisual.h"
#include "ui/exhibits/ExhibitLinePainter.h"

#include <array>
#include <optional>
#include <utility>
#include <vector>

#include <QColor>
#include <QWidget>

namespace qv {

class LoopExhibit : public QWidget
{
    Q_OBJECT

public:
    struct Dot
    {
        QPointF center;
        double diameter = 10;
        QColor color;
    };
    // The episode timeline for a canvas of a given size.
    struct Timeline
    {
        QRectF plot;
        std::vector<Dot> dots;
        std::vector<ExhibitLinePainter::Text> dates;
    };

    explicit LoopExhibit(LoopVisual visual, QWidget* parent = nullptr);

    static const std::array<std::pair<QString, QColor>, 3>& phaseColors();
    static QString occurrenceText(std::optional<double> occurrenceCount);
    static QString ledgerTitle(const LoopVisual& visual);
    static std::vector<QStringList> ledgerRows(const LoopVisual& visual);
    // None when the windows carry no usable span or no episode is dated.
    static std::optional<Timeline> timeline(const LoopVisual& visual, const QSizeF& size);
    static double diameter(std::optional<double> recurrenceStrength);
    // The largest present before, during or after rate; 0 when there is none.
    static double aroundMaximum(const LoopVisual& visual);

    static const QString timelineLabel;
    static const QString noSequenceNote;
    static const QString undatedNote;
};

} // namespace qv
