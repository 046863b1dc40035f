/*
 * Keeps a wrapped set of small painted entries in step with a list of legend items. New items with
 * the same labels in the same order only restyle the existing entry widgets; otherwise rebuild()
 * deletes them and makes new ones. Entry i of the flow belongs to items_[i], and the restyling
 * path depends on that.
 */
#include "ui/exhibits/ExhibitLegend.h"

#include "ui/design/KeptLine.h"
#include "ui/design/Vitrel.h"
#include "ui/exhibits/ExhibitFlow.h"

#include <cmath>

#include <QFontMetricsF>
#include <QPainter>

namespace qv {

namespace {

class LegendEntry : public QWidget
{
public:
    LegendEntry(const ExhibitLegendItem& item, QWidget* parent)
        : QWidget(parent)
        , item_(item)
        , font_(Vitrel::Typography::label(11.5))
    {
        setAccessibleName(item.label);
    }

    void setItem(const ExhibitLegendItem& item)
    {
        // A repaint is enough: the size hint and the accessible name depend on the label, which
        // setItems() has found unchanged.
        item_ = item;
        update();
    }

    QSize sizeHint() const override
    {
        const QFontMetricsF metrics(font_);
        // 16 for the swatch and 6 for the gap, the same 22 at which paintEvent() starts the text.
        // A label 40.3 wide gives 63 + 1 = 64, so rounding cannot cut it.
        return QSize(int(std::ceil(16 + 6 + line_.natural(item_.label, font_))) + 1,
            int(std::ceil(std::max(4.0, metrics.height()))));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const double middle = height() / 2.0;
        QPen pen(item_.color, 2, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
        // Qt counts dash lengths in pen widths, so with a pen 2 wide the lengths 5 and 3 are
        // passed as 2.5 and 1.5.
        if (item_.dashed)
            pen.setDashPattern({ExhibitLegend::swatchDash[0] / 2, ExhibitLegend::swatchDash[1] / 2});
        p.setPen(pen);
        p.drawLine(QPointF(0, middle), QPointF(16, middle));
        p.setFont(font_);
        p.setPen(item_.dimmed ? Vitrel::Palette::textQuaternary : Vitrel::Palette::textSecondary);
        const QRectF text(22, 0, std::max(0, width() - 22), height());
        line_.draw(p, text, Qt::AlignLeft | Qt::AlignVCenter, line_.fitted(item_.label, font_, text.width()).text);
    }

private:
    ExhibitLegendItem item_;
    QFont font_;
    // The label as measured, cut to the entry and shaped: only its start is ever measured.
    mutable VitrelUI::KeptLine line_;
};

} // namespace

ExhibitLegend::ExhibitLegend(std::vector<ExhibitLegendItem> items, QWidget* parent)
    : QWidget(parent)
    , items_(std::move(items))
    , flow_(new ExhibitFlow(this, 14, 6))
{
    rebuild();
}

void ExhibitLegend::setItems(std::vector<ExhibitLegendItem> items)
{
    // Compared position by position, before items_ is replaced; a mere reordering counts as a
    // change.
    bool sameLabels = items.size() == items_.size();
    for (size_t i = 0; sameLabels && i < items.size(); ++i)
        sameLabels = items[i].label == items_[i].label;
    items_ = std::move(items);
    if (!sameLabels) {
        rebuild();
        return;
    }
    for (int i = 0; i < flow_->count(); ++i)
        static_cast<LegendEntry*>(flow_->itemAt(i)->widget())->setItem(items_[size_t(i)]);
}

void ExhibitLegend::rebuild()
{
    // A layout item does not own its widget, so both are deleted, the widget first while the item
    // can still name it.
    while (QLayoutItem* item = flow_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const ExhibitLegendItem& item : items_)
        flow_->addWidget(new LegendEntry(item, this));
    updateGeometry();
}

} // namespace qv
