#pragma once

// A label of the library pages in a design font and colour, with its text or empty. Names and
// addresses come from the user's own files, so labels only ever show plain text.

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

inline QLabel* plainLabel(const QString& text, const QFont& font, const QColor& color, QWidget* parent = nullptr)
{
    QLabel* label = plainLabel(font, color, parent);
    label->setText(text);
    return label;
}

} // namespace qv::LibraryText
