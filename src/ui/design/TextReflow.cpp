#include "ui/design/TextReflow.h"

namespace qv::TextReflow {

void breakLines(QTextLayout& layout, const std::function<void(QTextLine&)>& place)
{
    breakLines(layout, place, 0);
}

void breakLines(QTextLayout& layout, const std::function<void(QTextLine&)>& place, int most)
{
    const auto more = [&layout, most] { return most <= 0 || layout.lineCount() < most; };
    if (layout.lineCount() > 0) {
        layout.clearLayout();
        QTextLine line = layout.createLine();
        // A Qt built for debugging refuses lines outside beginLayout(): shape again there.
        if (line.isValid()) {
            for (;;) {
                place(line);
                if (!more())
                    return;
                line = layout.createLine();
                if (!line.isValid())
                    return;
            }
        }
    }
    layout.beginLayout();
    for (QTextLine line = more() ? layout.createLine() : QTextLine(); line.isValid();
         line = more() ? layout.createLine() : QTextLine())
        place(line);
    layout.endLayout();
}

} // namespace qv::TextReflow
