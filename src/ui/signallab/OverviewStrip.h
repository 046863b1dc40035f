#pragma once

// The thin band in the dock that shows the whole history at once: message volume as a filled area,
// the current window as a highlighted slot (tinted from the user's colour at the start to the other
// person's at the end), phase boundaries as dashed lines and turning points as dots. A picture only:
// it takes no pointer input. When the window changes, its frame slides there over half a second.

#include "core/signallab/SignalLabData.h"
#include "core/signallab/SignalLabMath.h"

#include <QList>
#include <QVariantAnimation>
#include <QWidget>

namespace qv {

class OverviewStrip : public QWidget
{
    Q_OBJECT

public:
    struct Inputs
    {
        QList<double> volume;
        double allStart = 0;
        double allEnd = SignalLabData::day;
        SignalLabMath::WindowRange range;
        QList<SignalLabMath::Phase> phases;
        QList<SignalLabData::TurningPoint> turns;
    };

    explicit OverviewStrip(QWidget* parent = nullptr);

    void setInputs(Inputs inputs);
    const Inputs& inputs() const { return inputs_; }
    // The window slot (x and width) for a strip `width` wide.
    static std::pair<double, double> slot(const Inputs& inputs, double width);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Inputs inputs_;
    // The frame's place as a fraction of the width: where it shows now, animated towards the slot.
    QVariantAnimation frame_;
    QRectF shownFrame_;
    bool placed_ = false;
};

} // namespace qv
