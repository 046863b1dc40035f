#pragma once

// The shape of the application's open and save dialogs. Qt's own dialog opens small, with the size,
// kind and date of every file cut short; ours opens as large as the window it comes over allows
// (between a comfortable least and most, and within the screen), the file name taking the spare width
// and the other columns as wide as what they show.

#include <QSize>

class QFileDialog;
class QWidget;

namespace qv::VitrelUI::FileDialogSize {

inline constexpr QSize smallest {720, 460};
inline constexpr QSize largest {960, 620};

// The size of a dialog over `owner`'s window: that window less a margin on each side, held between
// `smallest` and `largest`, and never more than the screen offers. Without an owner, `largest` within
// the primary screen.
QSize over(const QWidget* owner);

// Gives `dialog` the size over its parent and its columns' widths.
void apply(QFileDialog& dialog);

} // namespace qv::VitrelUI::FileDialogSize
