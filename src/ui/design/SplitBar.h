#pragma once

// A two-coloured bar that divides its width between the user (amber) and the other person (cyan) in
// proportion to two values, with a one-point gap, and a legend of both figures under it.

#include "core/design/NumberFormat.h"
#include "ui/design/KeptLine.h"

#include <functional>

#include <QWidget>

namespace qv::VitrelUI {

class SplitBar : public QWidget
{
    Q_OBJECT

public:
    using Format = std::function<QString(double)>;

    explicit SplitBar(double you, double them, const QString& youLabel = QStringLiteral("You"),
        const QString& themLabel = QStringLiteral("Them"), Format format = Vitrel::formatNumber,
        QWidget* parent = nullptr);

    // The user's share: you / (you + them), the divisor at least 0.0001, never below 0 (no upper cap).
    static double share(double you, double them);
    // Widths of the two parts for a bar `width` wide (one point goes to the gap).
    static std::pair<double, double> partWidths(double you, double them, double width);
    QString youFigure() const { return format_(you_); }
    QString themFigure() const { return format_(them_); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return QSize(80, sizeHint().height()); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double you_, them_;
    QString youLabel_, themLabel_;
    // The labels as shown, in sentence case, and their starts measured once, so a paint only draws.
    QString shown_[2];
    KeptLine lines_[2];
    Format format_;
};

} // namespace qv::VitrelUI
