#pragma once

// The switch of the display-only moving average of every exhibit chart: a dot and "Trend on" or
// "Trend off" in a thin rounded border. It reads and writes the stored choice "qv.reveal.chartTrend"
// (on when never written) and follows a change made anywhere else at once.

#include <QAbstractButton>

namespace qv {

class ExhibitTrendPill : public QAbstractButton
{
    Q_OBJECT

public:
    explicit ExhibitTrendPill(QWidget* parent = nullptr);

    bool trend() const;
    static const QString helpText;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace qv
