#pragma once

// The finding card that opens the black screen of a measured scene: a header naming the measurement,
// the headline figure (or the head-to-head of two sides), the one-sentence insight, the window of dates
// and a footer on how the numbers were counted, on a ticked plate. It is never narrower than 320 points.

#include "core/stage/FindingFrame.h"

#include <QWidget>

namespace qv {

namespace VitrelUI {
class DateRangeRule;
}

class FindingExhibit : public QWidget
{
    Q_OBJECT

public:
    FindingExhibit(const FindingFrame& frame, double width, QWidget* parent = nullptr);

    static constexpr double narrowest = 320;
    static constexpr double padding = 34;
    static constexpr double rowSpacing = 22;
    static inline const QString headerLabel = QStringLiteral("Quorvel / measured insight");

    // The card's width for the width offered.
    static double cardWidth(double offered);
    static inline const QString footerSeparator = QStringLiteral("  \u00B7  ");
    // The footer entries on one line, upper-cased, separated by a spaced middle dot.
    static QString footerText(const QStringList& footer);
    // The footer's letter spacing: the label tracking scaled from 11 to 9.5 points, times four.
    static double footerTracking();

    const FindingFrame& frame() const { return frame_; }
    VitrelUI::DateRangeRule* dateRule() const { return dateRule_; }

private:
    FindingFrame frame_;
    VitrelUI::DateRangeRule* dateRule_ = nullptr;
};

} // namespace qv
