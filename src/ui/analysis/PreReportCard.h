#pragma once

// The quick figures of a running read in one card: message count and days, how the messages split
// between the two people, reply times, who starts and who asks, the longest silence and the
// service's note. Every figure that is missing is left out. Holds no state: a new pre-report makes
// a new card.

#include "core/api/PreReport.h"

#include <QWidget>

namespace qv {

class PreReportCard : public QWidget
{
    Q_OBJECT

public:
    PreReportCard(
        const PreReport& report, const QString& ownerName, const QString& counterpartyName, QWidget* parent = nullptr);
};

// The bar of two shares: the owner's part in the cool colour, the other's in the warm accent.
class PreReportShareBar : public QWidget
{
    Q_OBJECT

public:
    explicit PreReportShareBar(double ownerShare, QWidget* parent = nullptr);
    // The width of the owner's part in a bar `width` wide: 0 for a negative or unreadable share, never
    // wider than the bar.
    static double ownerWidth(double ownerShare, double width);
    QSize sizeHint() const override { return QSize(120, 6); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double ownerShare_;
};

} // namespace qv
