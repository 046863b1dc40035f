#pragma once

// The fingerprint field: one row per behaviour family, one cell per dated window, brighter where the
// family's rate was higher. The cells are computed when the data, the size or the trend choice change;
// progress only decides how many windows from the left are painted.

#include "core/exhibits/ExhibitVisual.h"
#include "ui/exhibits/ExhibitLinePainter.h"

#include <optional>
#include <vector>

#include <QColor>
#include <QRectF>
#include <QWidget>

namespace qv {

class FingerprintField : public QWidget
{
    Q_OBJECT

public:
    struct Cell
    {
        int band = 0;
        int window = 0;
        QRectF rect;
        QColor color;
    };
    struct Layout
    {
        int windows = 0;
        double labelWidth = 0;
        QRectF plot;
        double pitch = 0;
        double cellWidth = 0;
        double brightness = 0;
        // Column by column, so a partial reveal paints a prefix.
        std::vector<Cell> cells;
        std::vector<ExhibitLinePainter::Text> bandLabels;
        std::vector<ExhibitLinePainter::Text> axis;
    };

    FingerprintField(FingerprintVisual visual, double progress, double rowHeight = 22, QWidget* parent = nullptr);

    static const QString accessibleLabel;

    // The field of `visual` in a canvas `width` wide.
    static Layout layOut(const FingerprintVisual& visual, double width, double rowHeight, bool smoothed);
    // Windows painted at a progress: ceil(progress × windows), progress held to 0…1.
    static int visibleWindows(double progress, int windows);
    // Whether cells show the moving average now.
    bool smoothed() const;

    double progress() const { return progress_; }
    void setProgress(double progress);
    const Layout& currentLayout();

    QSize sizeHint() const override { return QSize(600, height()); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    FingerprintVisual visual_;
    double progress_;
    double rowHeight_;
    std::optional<Layout> layout_;
};

} // namespace qv
