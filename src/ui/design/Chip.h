#pragma once

// A small capsule label: 12-point medium text on a faint fill.

#include "ui/design/Vitrel.h"

#include <QWidget>

namespace qv::VitrelUI {

class Chip : public QWidget
{
    Q_OBJECT

public:
    explicit Chip(const QString& text, const QColor& tint = Vitrel::Palette::textSecondary,
        const QColor& fill = colorFromLabHex(0xFFFFFF, 0.05), QWidget* parent = nullptr);

    QString text() const { return text_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
    QColor tint_;
    QColor fill_;
    QFont font_;
};

} // namespace qv::VitrelUI
