#pragma once

// A page in a window that may be shorter than the page: the page fills the window when it fits, and
// when it does not it keeps its own height and scrolls, with the design's overlay bar, rather than
// being squeezed until its lines are cut.

#include <QScrollArea>

namespace qv::VitrelUI {

// Puts `content` in a frameless, transparent scroll area that resizes it to the area's width.
QScrollArea* pageScroll(QWidget* content, QWidget* parent = nullptr);

} // namespace qv::VitrelUI
