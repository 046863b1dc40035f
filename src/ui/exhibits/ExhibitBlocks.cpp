/*
 * Each builder allocates one widget or layout and hands it back for the caller to place, with
 * ownership following the Qt parent passed in. block() and panel() make a new host, run column()
 * on it and return that column through `layout`, which must therefore point to a real pointer.
 */
#include "ui/exhibits/ExhibitBlocks.h"

#include "ui/design/Vitrel.h"
#include "ui/design/VitrelPaint.h"

#include <QPainter>

namespace qv::ExhibitBlocks {

namespace {

// The fill is transparent, so only the border is drawn and whatever lies behind the panel shows
// through.
class Panel : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        VitrelPaint::fillAndStrokeInside(
            p, QRectF(rect()), Vitrel::Radius::tick, Qt::transparent, Vitrel::Palette::stroke);
    }
};

} // namespace

VitrelUI::TextLine* line(const QString& text, const QFont& font, const QColor& color, QWidget* parent)
{
    auto* label = new VitrelUI::TextLine(text, parent);
    label->setTextFont(font);
    label->setColor(color);
    return label;
}

VitrelUI::WrappedText* wrapped(
    const QString& text, const QFont& font, const QColor& color, double lineSpacing, QWidget* parent)
{
    return new VitrelUI::WrappedText(text, font, color, lineSpacing, parent);
}

QVBoxLayout* column(QWidget* host, int spacing)
{
    // Constructing the layout with `host` installs it there, so `host` must not have a layout yet.
    auto* layout = new QVBoxLayout(host);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

QHBoxLayout* row(QWidget* host, int spacing)
{
    auto* layout = new QHBoxLayout(host);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

QWidget* block(int spacing, QVBoxLayout** layout, QWidget* parent)
{
    auto* host = new QWidget(parent);
    *layout = column(host, spacing);
    return host;
}

} // namespace qv::ExhibitBlocks

namespace qv::ExhibitBlocks {

QWidget* panel(int spacing, QVBoxLayout** layout, QWidget* parent)
{
    // column() zeroes the margins, so the padding has to be set after it or it would be lost.
    auto* host = new Panel(parent);
    *layout = column(host, spacing);
    (*layout)->setContentsMargins(12, 12, 12, 12);
    return host;
}

} // namespace qv::ExhibitBlocks
