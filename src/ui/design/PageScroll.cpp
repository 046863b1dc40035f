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
    // A click lets the arrows scroll the page; Tab goes to the controls in it, and brings each into view.
    scroll->setFocusPolicy(Qt::ClickFocus);
    OverlayScrollBar::install(scroll);
    return scroll;
}

} // namespace qv::VitrelUI
