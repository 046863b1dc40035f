#pragma once

// A widget that shows a ChartScene: it relays the scene out when its size changes (or when the owner says
// the data changed), paints it, and reports the x value under the pointer for hover read-outs, drawing a
// crosshair there. The owner builds the read-out from scene().hitsAt().

#include "ui/design/chart/ChartScene.h"

#include <optional>

#include <QImage>
#include <QWidget>

namespace qv {

class ChartView : public QWidget
{
    Q_OBJECT

public:
    explicit ChartView(QWidget* parent = nullptr);

    ChartScene& scene() { return scene_; }
    const ChartScene& scene() const { return scene_; }
    // Call after changing marks, data or axes: recomputes the geometry once and repaints.
    void relayout();
    // Playback: shows the data up to x and repaints (no relayout needed).
    void setRevealX(double x);
    // Call after changing only colours or styles of marks: repaints without a relayout.
    void restyle();
    // A chart whose scene changes from one frame to the next (a form growing as it draws in) may be
    // painted straight into the window while it moves, without its layer: each frame then skips
    // clearing and laying over an image the chart's size. Once it holds still the layer is drawn again.
    // Off by default.
    void setPaintsMovingFramesDirectly(bool direct) { paintsDirectly_ = direct; }

    std::optional<double> hoverX() const { return hoverX_; }
    // Shows the crosshair at x (none hides it) as the owner's state says, without reporting it back.
    void showHover(std::optional<double> x);
    void setCrosshairColor(const QColor& color) { crosshair_ = color; }

    QSize sizeHint() const override { return QSize(480, 240); }
    QSize minimumSizeHint() const override { return QSize(120, 80); }

Q_SIGNALS:
    // The x value under the pointer, or nullopt when the pointer left or a drag ended.
    void hoverChanged(std::optional<double> x);
    // The scene was laid out afresh: at a new size or pixel ratio, or by relayout().
    void laidOut();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void setHover(std::optional<double> x);

    ChartScene scene_;
    // The scene drawn once per layout or reveal; a frame (hover, crosshair) only copies it.
    QImage layer_;
    bool layerValid_ = false;
    bool paintsDirectly_ = false;
    // How often the scene has changed, what the last paint showed, and whether it had changed then.
    quint64 changes_ = 0;
    quint64 paintedChanges_ = 0;
    bool lastPaintChanged_ = false;
    std::optional<double> hoverX_;
    QColor crosshair_;
    double laidOutRatio_ = 0;
};

} // namespace qv
