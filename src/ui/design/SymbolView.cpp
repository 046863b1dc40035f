/*
 * Hands the symbol to the shared painter with a line width worked out from the point size, filling
 * whatever rectangle the layout gives.
 */
#include "ui/design/SymbolView.h"

#include "ui/design/VitrelPaint.h"

#include <algorithm>
#include <cmath>

#include <QPainter>

namespace qv::VitrelUI {

SymbolView::SymbolView(const QString& name, double pointSize, const QColor& color, bool bold, QWidget* parent)
    : QWidget(parent)
    , m_name(name)
    , m_size(pointSize)
    , m_color(color)
    , m_bold(bold)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize SymbolView::sizeHint() const
{
    const int side = int(std::ceil(m_size * 1.2));
    return QSize(side, side);
}

void SymbolView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // The line grows with the symbol but is never under 1: size 16 gives 1.76, or 2.56 in bold,
    // and size 8 gives 1 instead of 0.88.
    const double line = std::max(1.0, m_size * (m_bold ? 0.16 : 0.11));
    VitrelPaint::symbol(p, m_name, QRectF(rect()), m_color, line);
}

} // namespace qv::VitrelUI
