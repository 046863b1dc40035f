#pragma once

// The texts a widget paints, with where each lands in the widget: the widget (and its children) is
// rendered once into a device that draws nothing and only keeps each text item. For views that paint
// their own texts, so that a test can ask whether a text was drawn whole, cut short or over another.

#include <QList>
#include <QPaintDevice>
#include <QPaintEngine>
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
};

// A paint engine that draws nothing and hands each text item to `textDrawn`, with the transform it
// is drawn under.
class TextOnlyEngine : public QPaintEngine
{
public:
    TextOnlyEngine()
        : QPaintEngine(QPaintEngine::AllFeatures)
    {
    }

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    Type type() const override { return QPaintEngine::User; }
    void updateState(const QPaintEngineState& state) override
    {
        if (state.state() & QPaintEngine::DirtyTransform)
            transform_ = state.transform();
    }
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override { }
    void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override { }
    void drawTiledPixmap(const QRectF&, const QPixmap&, const QPointF&) override { }
    void drawPath(const QPainterPath&) override { }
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
    void drawTextItem(const QPointF& at, const QTextItem& item) override { textDrawn(at, item, transform_); }

protected:
    virtual void textDrawn(const QPointF& at, const QTextItem& item, const QTransform& transform) = 0;

private:
    QTransform transform_;
};

// A device of `size` at 96 dpi whose painting goes to an `Engine` (a TextOnlyEngine).
template <typename Engine> class TextOnlyDevice : public QPaintDevice
{
public:
    explicit TextOnlyDevice(QSize size)
        : size_(size)
    {
    }
    QPaintEngine* paintEngine() const override { return &engine; }
    mutable Engine engine;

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

namespace detail {

class TextKeeper : public TextOnlyEngine
{
public:
    QList<PaintedText> texts;

protected:
    void textDrawn(const QPointF& at, const QTextItem& item, const QTransform& transform) override
    {
        const QRectF box(at.x(), at.y() - item.ascent(), item.width(), item.ascent() + item.descent());
        texts.append({item.text(), transform.mapRect(box)});
    }
};

} // namespace detail

// Every text `widget` and its children paint as they stand, in the widget's coordinates.
inline QList<PaintedText> paintedTexts(QWidget& widget)
{
    TextOnlyDevice<detail::TextKeeper> device(widget.size());
    widget.render(&device, QPoint(), QRegion(), QWidget::DrawChildren);
    return device.engine.texts;
}

} // namespace qv::test
