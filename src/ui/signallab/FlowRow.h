#pragma once

// A layout that places its items left to right and wraps them onto further rows, `spacing` apart
// both ways (the finder's lens chips). The first item of a row never wraps, and items are never
// shrunk or reordered: one wider than the row sits alone on it and overflows.

#include <optional>

#include <QLayout>
#include <QList>
#include <QPointF>
#include <QRect>
#include <QSizeF>

namespace qv {

class FlowRow : public QLayout
{
public:
    explicit FlowRow(double spacing, QWidget* parent = nullptr);
    ~FlowRow() override;

    struct Arrangement
    {
        QList<QPointF> origins;
        QSizeF size;
    };
    // Places items of the given sizes in `width` (320 when none is given).
    static Arrangement arrange(const QList<QSizeF>& sizes, std::optional<double> width, double spacing);

    void addItem(QLayoutItem* item) override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    int count() const override { return int(items_.size()); }
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    void setGeometry(const QRect& rect) override;
    Qt::Orientations expandingDirections() const override { return {}; }

private:
    QList<QSizeF> itemSizes() const;

    double spacing_;
    QList<QLayoutItem*> items_;
};

} // namespace qv
