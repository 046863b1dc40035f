#pragma once

// A thin 2-point progress bar for list rows: an accent fill of the fraction (clamped to 0…1) on an
// inactive track, or, when the progress is unknown, a segment 0.32 of the width gliding from end to end
// and back, 1.6 seconds each way, for as long as it is shown.

#include <optional>

#include <QVariantAnimation>
#include <QWidget>

namespace qv::VitrelUI {

class RowProgress : public QWidget
{
    Q_OBJECT

public:
    explicit RowProgress(std::optional<double> value = std::nullopt, double width = 96, QWidget* parent = nullptr);

    void setValue(std::optional<double> value);
    std::optional<double> value() const { return value_; }
    // The filled part (determinate) or the drifting segment (indeterminate) at the current moment.
    QRectF fillRect() const;
    bool isDrifting() const { return drift_.state() == QAbstractAnimation::Running; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void refreshDrift();

    std::optional<double> value_;
    double width_;
    double offset_ = 0; // 0 to 1: how far the segment has moved of its 0.68 × width travel
    QVariantAnimation drift_;
};

} // namespace qv::VitrelUI
