#pragma once

// The card that reads out the hovered day over the signal lab chart: the date, one row per line
// near the pointer (colour, name, value and, for raw lines, the day's counts), and a footer. It
// covers the chart to draw the card and its shadow wherever the crosshair puts it, and takes no
// pointer input, so hovering and dragging keep working underneath.

#include "core/signallab/SignalLabChartMath.h"
#include "ui/design/KeptLine.h"

#include <optional>
#include <vector>

#include <QImage>
#include <QWidget>

namespace qv {

class SignalLabTooltip : public QWidget
{
    Q_OBJECT

public:
    explicit SignalLabTooltip(QWidget* parent = nullptr);

    // Shows the card at the crosshair's x; none hides it.
    void showCard(std::optional<SignalLabChartMath::Tooltip> card, double crosshairX);
    const std::optional<SignalLabChartMath::Tooltip>& card() const { return card_; }
    // The card's rectangle in this widget (empty when hidden).
    QRectF cardRect() const;
    static double cardHeight(const SignalLabChartMath::Tooltip& card);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<SignalLabChartMath::Tooltip> card_;
    double crosshairX_ = 0;
    mutable QImage shadow_;
    mutable QSizeF shadowFor_;
    // Each row's name as measured, cut to the card and shaped, kept from card to card: a name is the
    // service's, and only its start is measured.
    std::vector<VitrelUI::KeptLine> nameLines_;
};

} // namespace qv
