#pragma once

// The miniature two-sided trend of one signal in the finder's rows: the other person's series in
// amber under the user's in cyan, scaled to the sparkline's peak. Draws nothing without a shape or
// with fewer than two points.

#include "core/signallab/SignalLabMath.h"

#include <optional>

#include <QPainterPath>
#include <QWidget>

namespace qv {

class Sparkline : public QWidget
{
    Q_OBJECT

public:
    explicit Sparkline(std::optional<SignalLabMath::Sparkline> shape = {}, QWidget* parent = nullptr);

    void setShape(std::optional<SignalLabMath::Sparkline> shape);
    // The path of one series in a w × h box (empty when nothing is drawn).
    static QPainterPath path(const QList<double>& values, double peak, double w, double h);
    static void paint(QPainter& painter, const QRectF& box, const std::optional<SignalLabMath::Sparkline>& shape);

    QSize sizeHint() const override { return QSize(56, 16); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<SignalLabMath::Sparkline> shape_;
};

} // namespace qv
