#include "ui/analysis/CappedScrollArea.h"

#include "ui/design/OverlayScrollBar.h"

#include <QLayout>

namespace qv {

CappedScrollArea::CappedScrollArea(QWidget* content, int cap, QWidget* parent)
    : QScrollArea(parent)
    , cap_(cap)
{
    setWidget(content);
    // No Tab stop of its own: Tab goes through its rows, and it scrolls to the one focused.
    setFocusPolicy(Qt::NoFocus);
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    VitrelUI::OverlayScrollBar::install(this);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
}

int CappedScrollArea::contentHeight() const
{
    const QWidget* content = widget();
    const int width = viewport()->width() > 0 ? viewport()->width() : content->sizeHint().width();
    return content->hasHeightForWidth() ? content->heightForWidth(width) : content->sizeHint().height();
}

QSize CappedScrollArea::sizeHint() const
{
    return QSize(widget()->sizeHint().width(), std::min(contentHeight(), cap_));
}

void CappedScrollArea::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    // The content's height depends on the width; a new width can change how tall the area wants to be.
    if (sizeHint().height() != height())
        updateGeometry();
}

} // namespace qv
