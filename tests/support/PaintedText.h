#pragma once

// The texts a widget paints, with where each lands in the widget and which widget drew it: the
// widget (and its children) is rendered once into a device that draws nothing and only keeps each
// text item. For views that paint their own texts, so that a test can ask whether a text was drawn
// whole, cut short or over another; the layout probe of tools/report-walk asks the same of a window.
// The small marks drawn beside the texts (a painted symbol, an icon) are kept too, for the report
// walk's hovers.

#include <algorithm>
#include <climits>
#include <utility>

#include <QApplication>
#include <QEvent>
#include <QFontMetricsF>
#include <QList>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainterPath>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QTextItem>
#include <QTransform>
#include <QWidget>

namespace qv::test {

struct PaintedText
{
    QString text;
    // From the ascent to the descent, as wide as the text's advance.
    QRectF box;
    // The letters alone: from the baseline up to the capitals' height (or the x-height, when taller).
    QRectF letters;
    // The widget that painted it: the rendered widget or one of its children. A widget outside them
    // (an item delegate's stand-in, rendered into a list's viewport) paints as the widget rendering it.
    QPointer<QWidget> widget;
};

// A shape or a picture drawn no larger than `PaintedMark::largest` each way: a symbol, an icon.
struct PaintedMark
{
    static constexpr double largest = 48;

    QRectF box;
    QPointer<QWidget> widget;
};

namespace detail {

// A paint engine that draws nothing and keeps each text item, in the rendered widget's coordinates.
class TextKeeper : public QPaintEngine
{
public:
    TextKeeper()
        : QPaintEngine(QPaintEngine::AllFeatures)
    {
    }

    QList<PaintedText> texts;
    QList<PaintedMark> marks;
    QPointer<QWidget> painting;

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    Type type() const override { return QPaintEngine::User; }
    void updateState(const QPaintEngineState& state) override
    {
        if (state.state() & QPaintEngine::DirtyTransform)
            transform_ = state.transform();
    }
    void drawPixmap(const QRectF& to, const QPixmap&, const QRectF&) override { mark(to); }
    void drawImage(const QRectF& to, const QImage&, const QRectF&, Qt::ImageConversionFlags) override { mark(to); }
    void drawTiledPixmap(const QRectF&, const QPixmap&, const QPointF&) override { }
    void drawPath(const QPainterPath& path) override { mark(path.boundingRect()); }
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override { }
    void drawPolygon(const QPoint*, int, PolygonDrawMode) override { }
    void drawRects(const QRectF*, int) override { }
    void drawRects(const QRect*, int) override { }
    void drawLines(const QLineF*, int) override { }
    void drawLines(const QLine*, int) override { }
    void drawPoints(const QPointF*, int) override { }
    void drawPoints(const QPoint*, int) override { }
    void drawEllipse(const QRectF&) override { }
    void drawEllipse(const QRect&) override { }
    void drawTextItem(const QPointF& at, const QTextItem& item) override
    {
        const QFontMetricsF metrics(item.font());
        const double cap = std::max(metrics.capHeight(), metrics.xHeight());
        const QRectF box(at.x(), at.y() - item.ascent(), item.width(), item.ascent() + item.descent());
        texts.append({item.text(), transform_.mapRect(box),
            transform_.mapRect(QRectF(at.x(), at.y() - cap, item.width(), cap)), painting});
    }

private:
    void mark(const QRectF& box)
    {
        const QRectF at = transform_.mapRect(box);
        if (!at.isEmpty() && at.width() <= PaintedMark::largest && at.height() <= PaintedMark::largest)
            marks.append({at, painting});
    }

    QTransform transform_;
};

// A device of `size` at 96 dpi whose painting goes to a TextKeeper.
class TextOnlyDevice : public QPaintDevice
{
public:
    explicit TextOnlyDevice(QSize size)
        : size_(size)
    {
    }
    QPaintEngine* paintEngine() const override { return &engine; }
    mutable TextKeeper engine;

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
            return size_.width();
        case PdmHeight:
            return size_.height();
        case PdmWidthMM:
            return size_.width() * 254 / 960;
        case PdmHeightMM:
            return size_.height() * 254 / 960;
        case PdmNumColors:
            return INT_MAX;
        case PdmDepth:
            return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        }
        return 0;
    }

private:
    QSize size_;
};

// Follows which widget paints while `root` is rendered: each paint event of `root` or a child
// names the widget the next texts are drawn by.
class PaintFollower : public QObject
{
public:
    PaintFollower(TextKeeper& keeper, QWidget& root)
        : keeper_(keeper)
        , root_(root)
    {
        qApp->installEventFilter(this);
    }
    ~PaintFollower() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(watched);
            if (widget == &root_ || root_.isAncestorOf(widget))
                keeper_.painting = widget;
        }
        return false;
    }

private:
    TextKeeper& keeper_;
    QWidget& root_;
};

} // namespace detail

struct Painted
{
    QList<PaintedText> texts;
    QList<PaintedMark> marks;
};

// Every text and small mark `widget` and its children paint as they stand, in the widget's coordinates.
inline Painted painted(QWidget& widget)
{
    detail::TextOnlyDevice device(widget.size());
    {
        detail::PaintFollower follower(device.engine, widget);
        widget.render(&device, QPoint(), QRegion(), QWidget::DrawChildren);
    }
    return {std::move(device.engine.texts), std::move(device.engine.marks)};
}

// Every text `widget` and its children paint as they stand, in the widget's coordinates.
inline QList<PaintedText> paintedTexts(QWidget& widget)
{
    return painted(widget).texts;
}

} // namespace qv::test
