#pragma once

// A small capsule label: 12-point medium text on a faint fill. A long text is cut, and only its start
// is ever measured.

#include "ui/design/KeptLine.h"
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
    // How many times the text was measured, cut to a width and shaped, for tests and probes.
    int measurings() const { return line_.measurings(); }
    int fittings() const { return line_.fittings(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
    QColor tint_;
    QColor fill_;
    QFont font_;
    // The text as measured and cut: a layout and every paint ask.
    mutable KeptLine line_;
};

} // namespace qv::VitrelUI
