#pragma once

// Breaking a shaped text into lines again for another width. QTextLayout shapes its whole text anew at
// every beginLayout(); lines made again after clearLayout() keep the glyphs of the first layout, so a
// text asked for its height at several widths, and painted at one more, is shaped only once.

#include <functional>

#include <QTextLayout>

namespace qv::TextReflow {

// Lays `layout` out from its first character: `place` sets each new line's width and position. The first
// call shapes the text; later calls only break it into lines.
void breakLines(QTextLayout& layout, const std::function<void(QTextLine&)>& place);
// The same, stopping after `most` lines: the rest of the text is left without lines.
void breakLines(QTextLayout& layout, const std::function<void(QTextLine&)>& place, int most);

} // namespace qv::TextReflow
