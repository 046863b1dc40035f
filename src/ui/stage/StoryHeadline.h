#pragma once

// A scene's headline in the heavy face, sized from the column: 6.4 % of its width, between 28 and 54
// points, tracked tight, and never wider than 11.16 times its size however wide the column is.

#include <QWidget>

namespace qv {

namespace VitrelUI {
class WrappedText;
}

class StoryHeadline : public QWidget
{
    Q_OBJECT

public:
    StoryHeadline(const QString& text, double width, QWidget* parent = nullptr);

    static double fontSize(double columnWidth);
    // s x 18 x 0.62.
    static double maxTextWidth(double columnWidth);
    static QFont font(double columnWidth);

    void setWidth(double width);
    QString text() const;
    double size() const { return size_; }

private:
    VitrelUI::WrappedText* text_;
    double size_ = 0;
};

} // namespace qv
