#pragma once

// A cell of a fixed height that counts how often it is measured, for grids that must not measure
// every cell again each time one is added.

#include <QSize>
#include <QWidget>

namespace qv::test {

class CountedCell : public QWidget
{
public:
    CountedCell(int& measured, int height)
        : measured_(measured)
        , height_(height)
    {
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int) const override
    {
        ++measured_;
        return height_;
    }
    QSize sizeHint() const override
    {
        ++measured_;
        return QSize(100, height_);
    }

private:
    int& measured_;
    int height_;
};

} // namespace qv::test
