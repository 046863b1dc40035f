#pragma once

// The capsule button of list rows, action bars and forms, in three kinds: lead (accent fill), quiet
// (faint fill, hairline border) and danger (caution text and border). One line; a long title is cut.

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

protected:
    void paintFace(QPainter& p, const QRectF& rect) override;

private:
    Kind kind_;
    QString symbol_;
};

} // namespace qv::VitrelUI
