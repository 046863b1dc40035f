#pragma once

// A layout of the design kit that sets its items left to right at their natural size and wraps to the
// next line when the width runs out: the relationship form's chips, the chat's suggestions and the
// labels over a scene's headline sit in it. An item wider than a whole line is narrowed to the line
// when it can be (down to its minimum size), so the flow never runs past its width for it.

#include "core/design/ChipFlow.h"

#include <QLayout>
#include <QList>

namespace qv {

class ChipFlowLayout : public QLayout
{
    Q_OBJECT

public:
    explicit ChipFlowLayout(QWidget* parent = nullptr, double spacing = ChipFlow::defaultSpacing);
    ~ChipFlowLayout() override;

    void addItem(QLayoutItem* item) override;
    int count() const override { return int(items_.size()); }
    QLayoutItem* itemAt(int index) const override { return items_.value(index); }
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;

private:
    // An item's size on a line `width` wide.
    static QSize itemSize(const QLayoutItem* item, double width);
    ChipFlow::Arrangement arrange(double width) const;

    QList<QLayoutItem*> items_;
    double flowSpacing_;
};

} // namespace qv
