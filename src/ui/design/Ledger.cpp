/*
 * Lays out label and value pairs as the rows of one bordered card. The constructor builds the
 * whole widget tree once from the rows it takes over, and painting only adds the card behind those
 * children. An empty list collapses the widget to nothing, in margins, height and paint alike.
 */
#include "ui/design/Ledger.h"

#include "core/design/SentenceCase.h"
#include "ui/design/Hairline.h"
#include "ui/design/VitrelPaint.h"
#include "ui/design/WrappedText.h"

#include <QBoxLayout>
#include <QPainter>

namespace qv::VitrelUI {

Ledger::Ledger(std::vector<Row> rows, const QColor& tint, QWidget* parent)
    : QWidget(parent)
    , rows_(std::move(rows))
{
    auto* column = new QVBoxLayout(this);
    // The argument was moved from above, so the member is read from here on.
    column->setContentsMargins(rows_.empty() ? 0 : 18, 0, rows_.empty() ? 0 : 18, 0);
    column->setSpacing(0);
    for (size_t i = 0; i < rows_.size(); ++i) {
        // The line goes before each row but the first, so three rows get two hairlines.
        if (i > 0)
            column->addWidget(new Hairline);
        auto* row = new QHBoxLayout;
        row->setContentsMargins(0, 13, 0, 13);
        row->setSpacing(16);
        auto* label = new WrappedText(
            Vitrel::sentenceCase(rows_[i].label), Vitrel::Typography::body(14), Vitrel::Palette::textTertiary);
        label->setFixedWidth(150);
        auto* value = new WrappedText(rows_[i].value, Vitrel::Typography::body(14.5), tint, 2);
        // Top alignment keeps a short label level with the first line of a value that wraps.
        row->addWidget(label, 0, Qt::AlignTop);
        row->addWidget(value, 1, Qt::AlignTop);
        column->addLayout(row);
    }
    setSizePolicy(QSizePolicy::Expanding, rows_.empty() ? QSizePolicy::Fixed : QSizePolicy::Preferred);
    if (rows_.empty())
        setFixedHeight(0);
}

int Ledger::hairlineCount() const
{
    return int(findChildren<Hairline*>().size());
}

void Ledger::paintEvent(QPaintEvent*)
{
    if (rows_.empty())
        return;
    QPainter p(this);
    VitrelPaint::card(p, QRectF(rect()), Vitrel::Palette::surface, Vitrel::Radius::card, Vitrel::Palette::stroke);
}

} // namespace qv::VitrelUI
