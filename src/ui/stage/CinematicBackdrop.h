#pragma once

// The background of every screen of the report window: the window colour, the stage's black over it
// while the black screen or the closing read is up, and a faint vertical hairline grid every 88
// points that fades out towards both sides (dimmer while dark). Switching between light and dark
// eases over 0.8 s. The grid is drawn once per width, one device row tall.

#include <QImage>
#include <QVariantAnimation>
#include <QWidget>

namespace qv {

class CinematicBackdrop : public QWidget
{
    Q_OBJECT

public:
    static constexpr double gridStep = 88;
    static constexpr int darkenMs = 800;

    explicit CinematicBackdrop(bool dark = false, QWidget* parent = nullptr);

    bool isDark() const { return dark_; }
    void setDark(bool dark);
    // How dark it is now, 0 to 1 (moves during the 0.8 s change).
    double darkness() const { return darkness_; }
    // The x of each grid line on a canvas `width` wide.
    static QList<double> gridLines(double width);
    // The colour under the grid at `darkness`: the stage's black over the window colour.
    static QColor ground(double darkness);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const QImage& grid();

    bool dark_;
    double darkness_;
    QVariantAnimation animation_;
    QImage grid_;
};

} // namespace qv
