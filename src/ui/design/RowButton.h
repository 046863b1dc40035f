#pragma once

// The capsule button of list rows, action bars and forms, in three kinds: lead (accent fill), quiet
// (faint fill, hairline border) and danger (caution text and border). One line; a long title is cut, and only
// its start is ever measured.

#include "ui/design/KeptLine.h"
#include "ui/design/PressableButton.h"

namespace qv::VitrelUI {

class RowButton : public PressableButton
{
    Q_OBJECT

public:
    enum class Kind { Lead, Quiet, Danger };

    explicit RowButton(
        const QString& title, Kind kind = Kind::Quiet, const QString& symbol = {}, QWidget* parent = nullptr);

    Kind kind() const { return kind_; }
    QString symbol() const { return symbol_; }
    QColor foreground() const;
    QColor fill() const;
    QColor border() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // How many times the title was measured, cut to a width and shaped, for tests and probes: once per
    // title and font, once per width, once per title shown.
    int measurings() const { return title_.measurings(); }
    int fittings() const { return title_.fittings(); }
    int shapings() const { return title_.shapings(); }

protected:
    void paintFace(QPainter& p, const QRectF& rect) override;
    double focusRadius() const override;

private:
    Kind kind_;
    QString symbol_;
    // The title as measured and cut: a layout and every paint and hover ask.
    mutable KeptLine title_;
};

} // namespace qv::VitrelUI
