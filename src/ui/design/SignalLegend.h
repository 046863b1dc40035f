#pragma once

// The legend of a two-sided line chart: an amber dash with the user's label and a cyan dash with the other
// person's, 16 points apart.

#include "ui/design/KeptLine.h"

#include <QWidget>

namespace qv::VitrelUI {

class SignalLegend : public QWidget
{
    Q_OBJECT

public:
    explicit SignalLegend(const QString& youLabel = QStringLiteral("You"),
        const QString& themLabel = QStringLiteral("Them"), QWidget* parent = nullptr);

    QString youLabel() const { return youLabel_; }
    QString themLabel() const { return themLabel_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString youLabel_, themLabel_;
    // The labels as shown, in sentence case, and their starts measured once: a layout and every paint ask.
    QString shown_[2];
    mutable KeptLine lines_[2];
};

} // namespace qv::VitrelUI
