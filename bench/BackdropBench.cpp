// The report window's backdrop resized through the report walk's three sizes (1000 x 760, 960 x 620,
// 720 x 600), each size painted once, as a resize of the reveal paints it: the backdrop as it is, whose
// grid is one device row made per width, against the backdrop as it was (kept here), whose grid was a
// picture as large as the window, made and masked whole at every resize. Both run in this one program
// on the same sizes, so their times compare; at 1x and on a 2x screen.

#include "ui/design/Vitrel.h"
#include "ui/stage/CinematicBackdrop.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>

#include <QGuiApplication>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>

namespace {

using namespace qv;

// The backdrop before its grid became one row: the same paint over a grid as tall as the window.
class FullGridBackdrop : public QWidget
{
public:
    FullGridBackdrop() { setAttribute(Qt::WA_OpaquePaintEvent); }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPainter p(this);
        const QColor under = CinematicBackdrop::ground(darkness_);
        p.fillRect(event->rect(), under);
        const double opacity = 1 - 0.7 * darkness_;
        const QImage& lines = grid();
        const double ratio = lines.devicePixelRatio();
        const auto columns = int(ratio);
        for (double x : CinematicBackdrop::gridLines(width())) {
            const QRectF strip(x, 0, 1, height());
            if (!strip.intersects(event->rect()))
                continue;
            for (int k = 0; k < columns; ++k) {
                const int column = int(x * ratio) + k;
                if (column >= lines.width())
                    break;
                const QRgb ink = reinterpret_cast<const QRgb*>(lines.constScanLine(0))[column];
                const double a = qAlpha(ink) / 255.0 * opacity;
                const auto mix = [&](int over, int base) { return int(std::lround(over * opacity + base * (1 - a))); };
                const QColor colour(std::min(mix(qRed(ink), under.red()), 255),
                    std::min(mix(qGreen(ink), under.green()), 255), std::min(mix(qBlue(ink), under.blue()), 255));
                p.fillRect(QRectF(x + k / ratio, 0, 1 / ratio, height()), colour);
            }
        }
    }

    void resizeEvent(QResizeEvent*) override { grid_ = QImage(); }

private:
    const QImage& grid()
    {
        const double ratio = devicePixelRatioF();
        const QSize pixels = (QSizeF(size()) * ratio).toSize();
        if (grid_.size() == pixels && grid_.devicePixelRatio() == ratio)
            return grid_;
        grid_ = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        grid_.setDevicePixelRatio(ratio);
        grid_.fill(Qt::transparent);
        QPainter p(&grid_);
        const QColor rule = withOpacity(Vitrel::Palette::Stage::rule, 0.045);
        for (double x : CinematicBackdrop::gridLines(width()))
            p.fillRect(QRectF(x, 0, 1, height()), rule);
        p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        QLinearGradient mask(0, 0, std::max(width(), 1), 0);
        mask.setColorAt(0, QColor(0, 0, 0, 0));
        mask.setColorAt(0.2, QColor(0, 0, 0, 255));
        mask.setColorAt(0.8, QColor(0, 0, 0, 255));
        mask.setColorAt(1, QColor(0, 0, 0, 0));
        p.fillRect(rect(), mask);
        return grid_;
    }

    double darkness_ = 1;
    QImage grid_;
};

constexpr std::array<QSize, 3> walkSizes {QSize(1000, 760), QSize(960, 620), QSize(720, 600)};

// Puts a top-level window on the screen of that density (bench/main.cpp adds a 2x screen offscreen).
bool placeOnScreen(QWidget& window, double ratio)
{
    for (QScreen* screen : QGuiApplication::screens())
        if (screen->devicePixelRatio() == ratio) {
            window.setScreen(screen);
            window.move(screen->geometry().topLeft());
            return window.devicePixelRatioF() == ratio;
        }
    return false;
}

template <typename Backdrop> void resizeAndPaint(benchmark::State& state, Backdrop& backdrop)
{
    const double ratio = double(state.range(0));
    backdrop.setAttribute(Qt::WA_DontShowOnScreen);
    if (!placeOnScreen(backdrop, ratio)) {
        state.SkipWithError("No screen at that device pixel ratio");
        return;
    }
    std::array<QImage, walkSizes.size()> frames;
    for (size_t i = 0; i < walkSizes.size(); ++i) {
        frames[i] = QImage((QSizeF(walkSizes[i]) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
        frames[i].setDevicePixelRatio(ratio);
    }
    size_t next = 0;
    for (auto _ : state) {
        backdrop.resize(walkSizes[next]);
        backdrop.render(&frames[next]);
        benchmark::DoNotOptimize(frames[next].constBits());
        next = (next + 1) % walkSizes.size();
    }
}

void BM_BackdropResizeFullGrid(benchmark::State& state)
{
    FullGridBackdrop backdrop;
    resizeAndPaint(state, backdrop);
}
BENCHMARK(BM_BackdropResizeFullGrid)->ArgName("ratio")->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

void BM_BackdropResizeOneRowGrid(benchmark::State& state)
{
    CinematicBackdrop backdrop(true);
    resizeAndPaint(state, backdrop);
}
BENCHMARK(BM_BackdropResizeOneRowGrid)->ArgName("ratio")->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

} // namespace
