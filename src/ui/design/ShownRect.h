#pragma once

// The part of a widget its window shows, for views that make or draw only what is on screen.

#include <QRect>

class QWidget;

namespace qv::VitrelUI {

// The part of `widget` that its window shows, in the widget's own coordinates (empty when none):
// the widget clipped by every parent up to its window.
QRect shownRect(const QWidget& widget);

} // namespace qv::VitrelUI
