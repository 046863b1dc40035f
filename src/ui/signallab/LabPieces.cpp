/*
 * Builds the small widgets the lab's views are put together from. The functions return new
 * widgets, and all but text take no parent, so the caller has to place those in a layout or under
 * a parent that will own them. Panel differs in keeping state: its setters store colours or a
 * callback and schedule a repaint.
 */
#include "ui/signallab/LabPieces.h"

#include "ui/design/PlainWidgets.h"
#include "ui/design/VitrelPaint.h"
#include "ui/design/WrappedText.h"
#include "ui/signallab/Lab.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>

namespace qv::LabPieces {

namespace {

class SplitDot : public QWidget
{
public:
    explicit SplitDot(double diameter)
        : diameter_(diameter)
    {
        // The side is rounded up to whole units while the circle keeps its exact diameter, so 6.5
        // gives a 7 by 7 widget with a 6.5 circle.
        setFixedSize(int(std::ceil(diameter)), int(std::ceil(diameter)));
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box(0, 0, diameter_, diameter_);
        QLinearGradient split(box.left(), 0, box.right(), 0);
        split.setColorAt(0, Lab::you);
        split.setColorAt(0.5, Lab::you);
        split.setColorAt(0.5, Lab::them);
        split.setColorAt(1, Lab::them);
        p.setPen(Qt::NoPen);
        p.setBrush(split);
        p.drawEllipse(box);
    }

private:
    double diameter_;
};

// Fixes just the thickness; the length is whatever the layout gives it.
class Rule : public QWidget
{
public:
    Rule(Qt::Orientation orientation, QColor color)
        : color_(color)
    {
        if (orientation == Qt::Horizontal)
            setFixedHeight(1);
        else
            setFixedWidth(1);
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), color_); }

private:
    QColor color_;
};

} // namespace

QLabel* text(const QString& text, const QFont& font, const QColor& color, QWidget* parent)
{
    QLabel* label = VitrelUI::plainLabel(text, font, color, parent);
    // Mouse events pass through to the widget beneath, so a label laid over a clickable parent
    // doesn't swallow its clicks.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

QWidget* wrapped(const QString& text, const QFont& font, const QColor& color, double lineSpacing)
{
    auto* widget = new VitrelUI::WrappedText(text, font, color, lineSpacing);
    widget->setAttribute(Qt::WA_TransparentForMouseEvents);
    return widget;
}

QWidget* splitDot(double diameter)
{
    return new SplitDot(diameter);
}

QWidget* kicker(const QString& kickerText)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(splitDot(6), 0, Qt::AlignVCenter);
    layout->addWidget(
        text(kickerText.toUpper(), Lab::tracked(Lab::mono(11, QFont::Medium), 1.5), Lab::muted), 0, Qt::AlignVCenter);
    // The stretch takes the spare width, which keeps the dot and the text together at the left.
    layout->addStretch(1);
    return row;
}

QWidget* hairline(Qt::Orientation orientation, const QColor& color)
{
    return new Rule(orientation, color);
}

Panel::Panel(double radius, QColor fill, QColor border, QWidget* parent)
    : QWidget(parent)
    , radius_(radius)
    , fill_(fill)
    , border_(border)
{
}

void Panel::setColors(QColor fill, QColor border)
{
    fill_ = fill;
    border_ = border;
    update();
}

// The callback is kept and runs on each repaint, so whatever it captures must stay valid as long
// as it is set. An empty function removes it.
void Panel::setPainter(std::function<void(QPainter&, const QRectF&)> paint)
{
    paint_ = std::move(paint);
    update();
}

void Panel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect());
    if (fill_.isValid() && fill_.alpha() > 0)
        p.fillPath(VitrelPaint::roundedRect(box, radius_), fill_);
    // Runs between fill and border, so the border stays on top. The painter is neither clipped to
    // the rounded shape nor saved around the call: a clip, transform or opacity the callback
    // leaves behind also affects the border.
    if (paint_)
        paint_(p, box);
    if (border_.isValid() && border_.alpha() > 0) {
        p.setPen(QPen(border_, 1));
        p.setBrush(Qt::NoBrush);
        p.drawPath(VitrelPaint::roundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), radius_));
    }
}

} // namespace qv::LabPieces
