#include "ui/design/PageScroll.h"

#include "ui/design/OverlayScrollBar.h"

#include <QScrollArea>

namespace qv::VitrelUI {

QScrollArea* pageScroll(QWidget* content, QWidget* parent)
{
    auto* scroll = new QScrollArea(parent);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setWidget(content);
    OverlayScrollBar::install(scroll);
    return scroll;
}

} // namespace qv::VitrelUI
