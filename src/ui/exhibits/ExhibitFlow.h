#pragma once

// The wrapping layout of chips and legends: children in rows from the leading edge, each at its ideal
// size; a child starts a new row when, with the gap before it, it would end beyond the width. A child
// wider than the width sits alone on its row and overflows it. Its height follows its width.

#include <optional>
#include <vector>

#include <QLayout>
#include <QList>
#include <QPointF>
#include <QSizeF>

namespace qv {

class ExhibitFlow : public QLayout
{
public:
    struct Walk
    {
        // Top-leading corner of each child, relative to the flow's origin.
        std::vector<QPointF> positions;
        // The proposed width when one was given, else the widest row; the rows' total height.
        QSizeF size;
    };

    // Where children of these ideal sizes go for a proposed width (none: unbounded).
    static Walk walk(
        const std::vector<QSizeF>& sizes, std::optional<double> width, double spacing = 8, double lineSpacing = 8);

    explicit ExhibitFlow(QWidget* parent = nullptr, double spacing = 8, double lineSpacing = 8);
    ~ExhibitFlow() override;

    double flowSpacing() const { return spacing_; }
    double lineSpacing() const { return lineSpacing_; }

    void addItem(QLayoutItem* item) override;
    int count() const override { return int(items_.size()); }
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;

private:
    std::vector<QSizeF> idealSizes() const;

    QList<QLayoutItem*> items_;
    double spacing_;
    double lineSpacing_;
};

} // namespace qv
