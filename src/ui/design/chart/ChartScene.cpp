#include "ui/design/chart/ChartScene.h"

#include "core/design/ChartTicks.h"
#include "core/design/NumberFormat.h"
#include "ui/design/Vitrel.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include <QDateTime>
#include <QLocale>
#include <QPainter>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>
#include <QTimeZone>

namespace qv {

namespace {

QString dateLabel(double ms, bool shortSpan)
{
    static const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(ChartTicks::saturatedMs(ms), QTimeZone::utc());
    return english.toString(at, shortSpan ? QStringLiteral("MMM d") : QStringLiteral("MMM \u2019yy"));
}

// An axis label is drawn in a box this size around its point, cut with an ellipsis past its width.
constexpr QSizeF labelBox(200, 20);

// Below this many points the long lines are drawn on the calling thread alone.
constexpr size_t stripedPoints = 20'000;
// From this many points in their series together, lines and areas are laid out on several threads.
constexpr size_t sharedLayoutPoints = 1'000;
// Strips are at least this many device columns wide.
constexpr int minimumStripColumns = 16;

// The chart's own threads, so that long work queued on the application's pool never holds a frame up.
QThreadPool& stripPool()
{
    static QThreadPool pool;
    return pool;
}

// Runs work(0) up to work(count - 1), each once, on this thread and as many of the chart's threads as
// help; each takes the next item as it comes free. The helpers are asked for first and setUp() runs on
// this thread while they wake; a helper awake before it is done waits for it. Returns when all items
// are done, without waiting for a helper woken too late to find one: what the helpers share lives as
// long as the last of them, and `work` is only reached through an item taken while this call waits.
template <typename Work, typename SetUp> void shareOut(int count, const Work& work, const SetUp& setUp)
{
    struct Shared
    {
        std::atomic<bool> ready {false};
        std::atomic<int> next {0};
        int count = 0;
        const Work* work = nullptr;
        QSemaphore done; // an item finished
    };
    const auto shared = std::make_shared<Shared>();
    shared->count = count;
    shared->work = &work;
    auto take = [](Shared& s) {
        while (!s.ready.load(std::memory_order_acquire))
            QThread::yieldCurrentThread();
        for (int i = s.next++; i < s.count; i = s.next++) {
            (*s.work)(i);
            s.done.release();
        }
    };
    const int helpers = std::min(count, QThread::idealThreadCount()) - 1;
    for (int h = 0; h < helpers; ++h)
        stripPool().start([shared, take] { take(*shared); });
    setUp();
    shared->ready.store(true, std::memory_order_release);
    take(*shared);
    shared->done.acquire(count);
}

template <typename Work> void shareOut(int count, const Work& work)
{
    shareOut(count, work, [] {});
}

void widen(std::optional<double>& lo, std::optional<double>& hi, double v)
{
    if (!std::isfinite(v))
        return;
    lo = lo ? std::min(*lo, v) : v;
    hi = hi ? std::max(*hi, v) : v;
}

} // namespace

ChartScene::ChartScene()
{
    xAxis_.grid = false;
    layout_.background = Vitrel::Palette::background;
}

LineMark& ChartScene::addLine(ChartSeries series, LineMark::Style style, QString label)
{
    return static_cast<LineMark&>(
        addMark(std::make_unique<LineMark>(std::move(series), std::move(style), std::move(label))));
}

AreaMark& ChartScene::addArea(ChartSeries series, AreaMark::Style style)
{
    return static_cast<AreaMark&>(addMark(std::make_unique<AreaMark>(std::move(series), std::move(style))));
}

LineMark& ChartScene::addLine(SeriesSource source, LineMark::Style style, QString label)
{
    return static_cast<LineMark&>(
        addMark(std::make_unique<LineMark>(std::move(source), std::move(style), std::move(label))));
}

AreaMark& ChartScene::addArea(SeriesSource source, AreaMark::Style style)
{
    return static_cast<AreaMark&>(addMark(std::make_unique<AreaMark>(std::move(source), std::move(style))));
}

BarMark& ChartScene::addBars(std::vector<BarMark::Bar> bars, BarMark::Style style)
{
    return static_cast<BarMark&>(addMark(std::make_unique<BarMark>(std::move(bars), std::move(style))));
}

RuleMark& ChartScene::addRule(RuleMark::Orientation orientation, double value, RuleMark::Style style)
{
    return static_cast<RuleMark&>(addMark(std::make_unique<RuleMark>(orientation, value, std::move(style))));
}

PointMark& ChartScene::addPoints(std::vector<QPointF> points, PointMark::Style style)
{
    return static_cast<PointMark&>(addMark(std::make_unique<PointMark>(std::move(points), std::move(style))));
}

BandMark& ChartScene::addBand(double from, double to, BandMark::Style style)
{
    return static_cast<BandMark&>(addMark(std::make_unique<BandMark>(from, to, std::move(style))));
}

ChartMark& ChartScene::addMark(std::unique_ptr<ChartMark> mark)
{
    marks_.push_back(std::move(mark));
    return *marks_.back();
}

void ChartScene::clear()
{
    marks_.clear();
}

void ChartScene::setSize(const QSizeF& size, double devicePixelRatio)
{
    size_ = size;
    layout_.devicePixelRatio = devicePixelRatio > 0 ? devicePixelRatio : 1;
    relayout();
}

void ChartScene::setRevealX(double x)
{
    for (auto& mark : marks_)
        mark->setRevealX(x);
}

void ChartScene::computeDomains(double& x0, double& x1, double& y0, double& y1)
{
    std::optional<double> xLo, xHi, yLo, yHi;
    for (const auto& mark : marks_) {
        const SeriesSource* source = nullptr;
        if (const auto* line = dynamic_cast<const LineMark*>(mark.get()))
            source = &line->source();
        else if (const auto* area = dynamic_cast<const AreaMark*>(mark.get()))
            source = &area->source();
        if (source) {
            const SeriesSource::Extent& extent = source->extent();
            if (extent.xFirst) {
                widen(xLo, xHi, *extent.xFirst);
                widen(xLo, xHi, *extent.xLast);
            }
            if (extent.yMax)
                widen(yLo, yHi, *extent.yMax);
            if (extent.yMin)
                widen(yLo, yHi, *extent.yMin);
        } else if (const auto* bars = dynamic_cast<const BarMark*>(mark.get())) {
            for (const auto& bar : bars->bars()) {
                widen(xLo, xHi, bar.x);
                widen(yLo, yHi, bar.value);
                widen(yLo, yHi, bar.base);
            }
        } else if (const auto* points = dynamic_cast<const PointMark*>(mark.get())) {
            for (const QPointF& p : points->points()) {
                widen(xLo, xHi, p.x());
                widen(yLo, yHi, p.y());
            }
        }
    }
    x0 = xAxis_.min.value_or(xLo.value_or(0));
    x1 = xAxis_.max.value_or(xHi.value_or(1));
    if (!(x1 > x0))
        x1 = x0 + (xAxis_.kind == ChartAxis::Kind::Date ? ChartTicks::dayMs : 1);

    // Values rise from zero unless they go below it; the top is rounded up to the next tick.
    y0 = yAxis_.min.value_or(std::min(0.0, yLo.value_or(0)));
    yStep_ = 0;
    if (yAxis_.max) {
        y1 = *yAxis_.max;
    } else {
        const double top = yHi.value_or(1);
        yStep_ = VitrelChart::niceStep((top - y0) / std::max(1, yAxis_.intervals), yAxis_.fallbackStep);
        y1 = yStep_ > 0 ? std::ceil(top / yStep_ - 1e-9) * yStep_ : top;
    }
    if (!(y1 > y0))
        y1 = y0 + 1;
}

void ChartScene::relayout()
{
    ++layouts_;
    double x0 = 0, x1 = 1, y0 = 0, y1 = 1;
    computeDomains(x0, x1, y0, y1);
    const double width = std::max(size_.width() - insets_.left - insets_.right, 10.0);
    const double height = std::max(size_.height() - insets_.top - insets_.bottom, 10.0);
    layout_.plot = QRectF(insets_.left, insets_.top, width, height);
    layout_.x = ChartScale {x0, x1, layout_.plot.left(), layout_.plot.right()};
    layout_.y = ChartScale {y0, y1, layout_.plot.bottom(), layout_.plot.top()};
    // Long lines and areas lay themselves out at once on the chart's threads, each only its own
    // geometry (a curve flattened, reduced and cut to the plot), while this thread makes the ticks and
    // labels and lays every other mark out.
    std::vector<ChartMark*> series, others;
    size_t points = 0;
    for (auto& mark : marks_) {
        if (const auto* line = dynamic_cast<const LineMark*>(mark.get()))
            points += size_t(line->source().size());
        else if (const auto* area = dynamic_cast<const AreaMark*>(mark.get()))
            points += size_t(area->source().size());
        else {
            others.push_back(mark.get());
            continue;
        }
        series.push_back(mark.get());
    }
    auto layOutOthers = [&] {
        computeTicksAndLabels();
        for (ChartMark* mark : others)
            mark->layout(layout_);
    };
    if (points >= sharedLayoutPoints && series.size() > 1) {
        shareOut(
            int(series.size()), [&](int i) { series[size_t(i)]->layout(layout_); }, layOutOthers);
    } else {
        layOutOthers();
        for (ChartMark* mark : series)
            mark->layout(layout_);
    }
    planStrips();
}

void ChartScene::planStrips()
{
    stripEdges_.clear();
    std::vector<LineMark*> lines;
    size_t points = 0;
    for (auto& mark : marks_) {
        auto* line = dynamic_cast<LineMark*>(mark.get());
        if (line && line->mayPaintInStrips()) {
            lines.push_back(line);
            points += line->polylines().points.size();
        }
    }
    const int rows = qRound(size_.height() * layout_.devicePixelRatio);
    const int columns = qRound(size_.width() * layout_.devicePixelRatio);
    if (lines.empty() || rows <= 0 || columns <= 0)
        return;
    // Strips of columns, so that each line crosses from one into the next just once.
    const int threads = QThread::idealThreadCount();
    int wanted = 1;
    if (points >= stripedPoints && threads > 1)
        wanted = std::min({2 * threads, columns / minimumStripColumns, 255});
    std::vector<int> work(size_t(columns) + 1, 0);
    if (wanted > 1)
        for (const LineMark* line : lines)
            line->addColumnWork(work);
    // Every column counts a little, so empty stretches still split; the threads take the strips as they
    // come free, so two strips per thread even out what a cut cannot.
    std::vector<qint64> cumulative(size_t(columns) + 1, 0);
    int running = 0;
    for (int c = 0; c < columns; ++c) {
        running += work[size_t(c)];
        cumulative[size_t(c) + 1] = cumulative[size_t(c)] + running + 1;
    }
    stripEdges_.push_back(0);
    for (int b = 1; b < wanted; ++b) {
        const qint64 target = cumulative.back() * b / wanted;
        const int edge = int(std::lower_bound(cumulative.begin(), cumulative.end(), target) - cumulative.begin());
        if (edge > stripEdges_.back() && edge < columns)
            stripEdges_.push_back(edge);
    }
    stripEdges_.push_back(columns);
    // Each line sets its strips' pieces up as it first draws them.
    for (LineMark* line : lines)
        line->planStrips(QSize(columns, rows), stripEdges_);
}

void ChartScene::computeTicksAndLabels()
{
    xFont_ = Vitrel::Typography::mono(xAxis_.labelSize);
    yFont_ = Vitrel::Typography::mono(yAxis_.labelSize);
    const ChartScale& xs = layout_.x;
    const ChartScale& ys = layout_.y;
    // A top rounded up to a tick keeps that tick's step, so the top of the plot carries a grid line.
    yTicks_ = yStep_ > 0 ? ChartTicks::multiples(ys.domainMin, ys.domainMax, yStep_)
                         : ChartTicks::linear(ys.domainMin, ys.domainMax, yAxis_.fallbackStep, yAxis_.intervals);
    if (xAxis_.kind == ChartAxis::Kind::Date) {
        xTicks_.clear();
        for (const qint64 t : ChartTicks::dates(
                 ChartTicks::saturatedMs(xs.domainMin), ChartTicks::saturatedMs(xs.domainMax), xAxis_.intervals))
            xTicks_.push_back(double(t));
    } else {
        xTicks_ = ChartTicks::linear(xs.domainMin, xs.domainMax, xAxis_.fallbackStep, xAxis_.intervals);
    }

    labels_.clear();
    if (yAxis_.labels) {
        for (const double v : yTicks_) {
            const QString text = yAxis_.format ? yAxis_.format(v) : Vitrel::formatNumber(v);
            labels_.push_back({QPointF(layout_.plot.left() - 6, ys.map(v)), text, Qt::AlignRight | Qt::AlignVCenter});
        }
    }
    if (xAxis_.labels) {
        const bool shortSpan = (xs.domainMax - xs.domainMin) < 75.0 * ChartTicks::dayMs;
        double last = -std::numeric_limits<double>::infinity();
        for (const double t : xTicks_) {
            QString text;
            if (xAxis_.format)
                text = xAxis_.format(t);
            else if (xAxis_.kind == ChartAxis::Kind::Date)
                text = dateLabel(t, shortSpan);
            else
                text = Vitrel::formatNumber(t);
            const double x = xs.map(t);
            ChartLabel label {QPointF(x, layout_.plot.bottom() + 13), text, Qt::AlignHCenter | Qt::AlignVCenter};
            const double half = label.kept->natural(text, xFont_) / 2;
            // Labels that would crowd the previous one or hang far off the plot are left out.
            if (x - half <= last + 8 || x - half < layout_.plot.left() - 14 || x + half > layout_.plot.right() + 14)
                continue;
            labels_.push_back(std::move(label));
            last = x + half;
        }
    }
}

void ChartScene::paint(QPainter& painter) const
{
    const QRectF& plot = layout_.plot;
    painter.save();
    // Rules one point thick on whole pixels, filled as rectangles: the pixels a one-point pen strokes there,
    // without the pen's pixel-by-pixel walk.
    if (yAxis_.grid) {
        const QColor color = yAxis_.gridColor.isValid() ? yAxis_.gridColor : VitrelChart::gridLine;
        for (const double v : yTicks_) {
            const double y = std::round(layout_.y.map(v));
            if (v != layout_.y.domainMin)
                painter.fillRect(QRectF(plot.left(), y, plot.width(), 1), color);
        }
    }
    if (xAxis_.grid) {
        const QColor color = xAxis_.gridColor.isValid() ? xAxis_.gridColor : VitrelChart::gridLine;
        for (const double t : xTicks_) {
            const double x = std::round(layout_.x.map(t));
            painter.fillRect(QRectF(x, plot.top(), 1, plot.height()), color);
        }
    }
    if (xAxis_.baseline)
        painter.fillRect(QRectF(plot.left(), std::round(plot.bottom()) - 1, plot.width(), 1), VitrelChart::axisLine);
    for (const ChartLabel& label : labels_) {
        const bool isY = label.alignment & Qt::AlignRight;
        const ChartAxis& axis = isY ? yAxis_ : xAxis_;
        painter.setFont(isY ? yFont_ : xFont_);
        painter.setPen(axis.labelColor.isValid() ? axis.labelColor : Vitrel::Palette::textTertiary);
        QRectF box(0, 0, labelBox.width(), labelBox.height());
        if (isY)
            box.moveTopRight(QPointF(label.at.x(), label.at.y() - 10));
        else
            box.moveCenter(label.at);
        const VitrelUI::KeptLine::Fit& fitted = label.kept->fitted(label.text, painter.font(), box.width());
        label.kept->draw(painter, box, int(label.alignment) | Qt::TextSingleLine, fitted.text);
    }
    painter.restore();

    // Runs of long straight lines are drawn straight into the image, in strips of columns at once; every
    // other mark draws itself, in the same order. A chart painted at a whole pixel of a larger image (a
    // window's) draws through a raster whose origin is the chart's, so its lines' device points and
    // strips, laid out for the chart's own pixels, serve there too.
    std::optional<LineRaster> raster = LineRaster::on(painter);
    if (raster) {
        const QSize pixels(
            qRound(size_.width() * layout_.devicePixelRatio), qRound(size_.height() * layout_.devicePixelRatio));
        if (std::optional<LineRaster> own = raster->atOrigin(pixels))
            raster = std::move(own);
    }
    bool layered = false; // one run of lines keeps a layer
    for (size_t m = 0; m < marks_.size();) {
        size_t end = m;
        while (raster && end < marks_.size()) {
            const auto* area = dynamic_cast<const AreaMark*>(marks_[end].get());
            if (!area || !area->fillsStraight())
                break;
            ++end;
        }
        if (end > m + 1) {
            // Lines the raster draws in strips right after the areas (and kept in no layer) join their pass.
            size_t lines = end;
            while ((!keepsFinished_ || layered) && lines < marks_.size()) {
                const auto* line = dynamic_cast<const LineMark*>(marks_[lines].get());
                if (!line || !line->paintsInStrips(*raster))
                    break;
                ++lines;
            }
            paintAreasTogether(painter, m, end, *raster, lines);
            m = lines;
            continue;
        }
        end = m;
        while (keepsFinished_ && !layered && raster && end < marks_.size()) {
            const auto* line = dynamic_cast<const LineMark*>(marks_[end].get());
            if (!line || !line->layersOn(*raster))
                break;
            ++end;
        }
        if (end > m) {
            paintLinesFromLayer(painter, *raster, m, end);
            layered = true;
            m = end;
            continue;
        }
        while (raster && end < marks_.size()) {
            const auto* line = dynamic_cast<const LineMark*>(marks_[end].get());
            if (!line || !line->paintsInStrips(*raster))
                break;
            ++end;
        }
        if (end > m) {
            paintLinesInStrips(*raster, m, end);
            m = end;
        } else {
            marks_[m++]->paint(painter);
        }
    }
}

void ChartScene::paintLinesInStrips(const LineRaster& raster, size_t from, size_t to) const
{
    std::vector<const LineMark*> lines;
    std::vector<LineRaster::Pen> pens;
    for (size_t m = from; m < to; ++m) {
        const auto* line = static_cast<const LineMark*>(marks_[m].get());
        lines.push_back(line);
        pens.push_back(line->rasterPen(raster));
    }
    // The planned strips when the image has the columns they were planned for; otherwise one, the
    // whole image, on this thread.
    const bool planned = !stripEdges_.empty() && stripEdges_.back() == raster.size().width();
    const int strips = planned ? int(stripEdges_.size()) - 1 : 1;
    auto paintStrip = [&](int strip) {
        LineRaster part = planned ? raster.within(QRect(stripEdges_[size_t(strip)], 0,
                              stripEdges_[size_t(strip) + 1] - stripEdges_[size_t(strip)], raster.size().height()))
                                  : raster;
        for (size_t i = 0; i < lines.size(); ++i) {
            part.setPen(pens[i]);
            lines[i]->paintRaster(part, planned ? strip : -1);
        }
    };
    if (strips == 1) {
        paintStrip(0);
        return;
    }
    shareOut(strips, paintStrip);
}

void ChartScene::paintAreasTogether(
    QPainter& painter, size_t from, size_t to, const LineRaster& lineRaster, size_t linesTo) const
{
    std::optional<AreaRaster> raster = AreaRaster::on(painter);
    size_t used = 0;
    auto prepareAreas = [&] {
        if (raster)
            for (size_t m = from; m < to; ++m)
                static_cast<const AreaMark*>(marks_[m].get())->prepareStraight(painter, areaSpans_, used);
    };
    // Lines drawn in the planned strips share the areas' pass: each strip's lines are drawn over its
    // areas while its pixels are still in the cache, and the threads are handed the work once (and
    // woken while the areas are set up).
    const bool planned = linesTo > to && stripEdges_.size() > 2 && stripEdges_.back() == lineRaster.size().width();
    if (planned) {
        std::vector<LineRaster::Pen> pens;
        auto setUp = [&] {
            prepareAreas();
            for (size_t m = to; m < linesTo; ++m)
                pens.push_back(static_cast<const LineMark*>(marks_[m].get())->rasterPen(lineRaster));
        };
        shareOut(
            int(stripEdges_.size()) - 1,
            [&](int strip) {
                const int c0 = stripEdges_[size_t(strip)], c1 = stripEdges_[size_t(strip) + 1];
                // The areas' columns are the image's; the strips', the chart's.
                writeAreas(*raster, used, c0 + lineRaster.origin().x(), c1 + lineRaster.origin().x());
                LineRaster part = lineRaster.within(QRect(c0, 0, c1 - c0, lineRaster.size().height()));
                for (size_t m = to; m < linesTo; ++m) {
                    part.setPen(pens[m - to]);
                    static_cast<const LineMark*>(marks_[m].get())->paintRaster(part, strip);
                }
            },
            setUp);
        return;
    }
    prepareAreas();
    if (used > 0) {
        int first = std::numeric_limits<int>::max(), end = std::numeric_limits<int>::min();
        for (size_t i = 0; i < used; ++i) {
            first = std::min(first, areaSpans_[i].c0);
            end = std::max(end, areaSpans_[i].c0 + areaSpans_[i].columns);
        }
        // Strips hold columns of their own, so several are filled at once; a strip is wide enough to pay
        // for the hand-over and narrow enough to share a tall plot's rows among the threads.
        constexpr int strip = 64;
        const int strips = (end - first + strip - 1) / strip;
        auto fillStrip = [&](int k) {
            const int c = first + k * strip;
            writeAreas(*raster, used, c, c + strip);
        };
        if (strips == 1)
            fillStrip(0);
        else
            shareOut(strips, fillStrip);
    }
    if (linesTo > to)
        paintLinesInStrips(lineRaster, to, linesTo);
}

void ChartScene::writeAreas(const AreaRaster& raster, size_t used, int from, int to) const
{
    // Two at a time, so the pixels both fill whole are touched once.
    size_t i = 0;
    for (; i + 1 < used; i += 2)
        raster.writePair(areaSpans_[i], areaSpans_[i + 1], from, to);
    if (i < used)
        raster.write(areaSpans_[i], from, to);
}

ChartScene::LayerKey ChartScene::layerKey(const LineRaster& raster, size_t from, size_t to) const
{
    LayerKey key;
    key.layout = layouts_;
    key.pixels = raster.size();
    key.from = from;
    key.to = to;
    for (size_t m = from; m < to; ++m) {
        const auto* line = static_cast<const LineMark*>(marks_[m].get());
        key.colours.push_back(line->rasterPen(raster).color);
        key.widths.push_back(line->style().width);
        key.dashes.push_back(line->style().dash);
        key.caps.push_back(int(line->style().cap));
    }
    return key;
}

void ChartScene::paintLinesFromLayer(QPainter& painter, const LineRaster& raster, size_t from, size_t to) const
{
    LayerKey key = layerKey(raster, from, to);
    if (!(key == layerKey_) || layer_.size() != raster.size()) {
        if (layer_.size() != raster.size())
            layer_ = QImage(raster.size(), QImage::Format_ARGB32_Premultiplied);
        layer_.fill(Qt::transparent);
        const LineRaster whole = LineRaster::into(layer_, layout_.devicePixelRatio);
        const bool planned = !stripEdges_.empty() && stripEdges_.back() == raster.size().width();
        const int strips = planned ? int(stripEdges_.size()) - 1 : 1;
        std::vector<LineRaster::Pen> pens;
        for (size_t m = from; m < to; ++m)
            pens.push_back(static_cast<const LineMark*>(marks_[m].get())->rasterPen(whole));
        auto paintStrip = [&](int strip) {
            LineRaster part = planned ? whole.within(QRect(stripEdges_[size_t(strip)], 0,
                                  stripEdges_[size_t(strip) + 1] - stripEdges_[size_t(strip)], whole.size().height()))
                                      : whole;
            for (size_t m = from; m < to; ++m) {
                part.setPen(pens[m - from]);
                static_cast<const LineMark*>(marks_[m].get())->paintWholeRaster(part, planned ? strip : -1);
            }
        };
        if (strips == 1)
            paintStrip(0);
        else
            shareOut(strips, paintStrip);
        layerKey_ = std::move(key);
    }

    // Left of the first column a line's reveal changes, the picture is the layer's; from there on each
    // line is drawn afresh, in order, with its end mark over it.
    double first = std::numeric_limits<double>::infinity();
    for (size_t m = from; m < to; ++m)
        first = std::min(first, static_cast<const LineMark*>(marks_[m].get())->firstColumnTheRevealChanges());
    const int width = raster.size().width();
    const int edge = std::isinf(first) ? (first > 0 ? width : 0) : int(std::clamp(first, 0.0, double(width)));
    raster.drawLayer(layer_, edge);
    if (edge >= width)
        return;
    LineRaster rest = raster.within(QRect(edge, 0, width - edge, raster.size().height()));
    for (size_t m = from; m < to; ++m) {
        const auto* line = static_cast<const LineMark*>(marks_[m].get());
        const LineRaster::Pen pen = line->rasterPen(rest);
        rest.setPen(pen);
        line->paintRaster(rest);
        line->paintEndMark(painter);
    }
}

std::vector<ChartHit> ChartScene::hitsAt(double x, double tolerance) const
{
    std::vector<ChartHit> hits;
    for (size_t m = 0; m < marks_.size(); ++m) {
        const auto* line = dynamic_cast<const LineMark*>(marks_[m].get());
        if (!line || !line->isVisible())
            continue;
        const auto index = line->source().nearestWithValue(x);
        if (!index)
            continue;
        const double px = line->source().x(*index);
        if (std::abs(px - x) >= tolerance)
            continue;
        hits.push_back({int(m), *index, px, line->source().y(*index), line->label(), line->style().color});
    }
    std::stable_sort(hits.begin(), hits.end(), [](const ChartHit& a, const ChartHit& b) { return a.y > b.y; });
    return hits;
}

} // namespace qv
