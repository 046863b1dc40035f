#pragma once

// The two people's message volumes slice by slice: a pair of bars per slice (yours in amber, theirs in
// cyan, each at least 2 points high), scaled to the busiest value over 44 points, with the first and
// last slice's labels under the ends. Nothing is drawn for fewer than two slices or when all are 0.

#include "core/stage/SceneMeasurement.h"

#include <QList>
#include <QWidget>

namespace qv {

class VolumeStrip : public QWidget
{
    Q_OBJECT

public:
    using Entry = SceneMeasurement::SeriesEntry;

    static constexpr double barsHeight = 44;

    explicit VolumeStrip(QList<Entry> series, QWidget* parent = nullptr);

    // The largest of 0 and every value.
    static double peak(const QList<Entry>& series);
    static bool draws(const QList<Entry>& series);
    // A bar's height for `value`: value x 44 / peak, at least 2.
    static double barHeight(double value, double peak);
    static bool hasEndLabels(const QList<Entry>& series);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<Entry> series_;
};

} // namespace qv
