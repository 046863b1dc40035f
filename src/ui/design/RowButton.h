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

    // Whether the button shows that the keyboard is on it (focus reached by Tab, not by a click).
    bool showsFocus() const { return keyboardFocus_ && hasFocus(); }

protected:
    void paintFace(QPainter& p, const QRectF& rect) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    Kind kind_;
    QString symbol_;
    bool keyboardFocus_ = false;
};

} // namespace qv::VitrelUI
