#pragma once

// A bordered two-column list: sentence-cased labels in a 150-point column, values as given wrapping in
// the rest, hairlines between rows. An empty ledger has no height.

#include "ui/design/Vitrel.h"

#include <vector>

#include <QWidget>

namespace qv::VitrelUI {

class Ledger : public QWidget
{
    Q_OBJECT

public:
    struct Row
    {
        QString label;
        QString value;
    };

    explicit Ledger(
        std::vector<Row> rows, const QColor& tint = Vitrel::Palette::textPrimary, QWidget* parent = nullptr);

    int rowCount() const { return int(rows_.size()); }
    int hairlineCount() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<Row> rows_;
};

} // namespace qv::VitrelUI
