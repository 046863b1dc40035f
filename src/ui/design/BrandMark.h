#pragma once

// The brand mark: a dark sphere lit from the trailing side, a dark aperture dot above the centre and a
// thin cool slit through the middle, clipped to a circle with a faint white rim. Decoration only.

#include <algorithm>

#include <QWidget>

namespace qv::VitrelUI {

class BrandMark : public QWidget
{
    Q_OBJECT

public:
    explicit BrandMark(double size = 22, QWidget* parent = nullptr);

    double markSize() const { return size_; }
    // Geometry for a mark of size s, as drawn.
    static double slitWidth(double s) { return std::max(0.075 * s, 1.6); }
    static double apertureDiameter(double s) { return 0.22 * s; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double size_;
};

} // namespace qv::VitrelUI
