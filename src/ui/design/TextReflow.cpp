#include "ui/design/TextReflow.h"

namespace qv::TextReflow {

void breakLines(QTextLayout& layout, const std::function<void(QTextLine&)>& place)
{
    if (layout.lineCount() > 0) {
        layout.clearLayout();
        QTextLine line = layout.createLine();
        // A Qt built for debugging refuses lines outside beginLayout(): shape again there.
        if (line.isValid()) {
            for (; line.isValid(); line = layout.createLine())
                place(line);
            return;
        }
    }
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine())
        place(line);
    layout.endLayout();
}

} // namespace qv::TextReflow
