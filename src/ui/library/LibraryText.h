#pragma once

// A label of the library pages in a design font and colour. Names and addresses come from the
// user's own files, so labels only ever show plain text.

#include <QLabel>

namespace qv::LibraryText {

inline QLabel* plainLabel(const QFont& font, const QColor& color, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

} // namespace qv::LibraryText
