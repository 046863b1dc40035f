#pragma once

// The frame both notice cards share: a warning-tinted card, a heading row of a symbol and a title,
// and lines below that wrap to their full height.

#include <QVBoxLayout>
#include <QWidget>

namespace qv {

class NoticeCardFrame : public QWidget
{
    Q_OBJECT

public:
    // `symbol` is a short glyph drawn in the warning colour before the title.
    NoticeCardFrame(const QString& symbol, const QString& title, QWidget* parent = nullptr);
    // Adds one wrapping line of plain text.
    void addLine(const QString& text, double size, const QColor& color);

private:
    QVBoxLayout* column_;
};

} // namespace qv
