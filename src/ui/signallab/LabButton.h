#pragma once

// The lab's one kind of button, drawn rather than styled: an optional leading mark (a symbol or any
// small drawing), a text, optional trailing text, padding, a height, and a capsule or rounded
// rectangle behind it with a fill, an inner border and a soft shadow. Segments, pills, window
// buttons, chips, tabs and the replay control are all made from it; they take no keyboard focus.

#include "ui/design/KeptLine.h"

#include <functional>
#include <optional>

#include <QAbstractButton>
#include <QColor>
#include <QFont>

namespace qv {

class LabButton : public QAbstractButton
{
    Q_OBJECT

public:
    struct Look
    {
        QFont font;
        QColor textColor;
        // Extra text after the main text, in its own font and colour (a tab's count).
        QString trailing;
        QFont trailingFont;
        QColor trailingColor;
        double trailingGap = 4;
        // A symbol of the design kit ("xmark", "plus", ...) or a drawing, before the text.
        QString symbol;
        double symbolSize = 12;
        double symbolWeight = 1.4; // stroke width
        QColor symbolColor; // invalid: the text colour
        std::function<void(QPainter&, const QRectF&)> leading;
        QSizeF leadingSize;
        double gap = 8; // between the leading mark and the text
        double padLeft = 12;
        double padRight = 12;
        double height = 30;
        double width = 0; // > 0: a fixed width (a square icon button)
        bool stretch = false; // takes the width it is offered
        Qt::Alignment align = Qt::AlignCenter;
        double radius = 999; // 999: a capsule
        QColor fill;
        QColor border; // drawn 1 point inside the edge
        QColor shadow; // a one-point drop shadow below the shape
        double shadowBlur = 1;
        bool underline = false;
        double minimumScale = 1; // the text may shrink to fit down to this
        double opacity = 1;
    };

    explicit LabButton(const QString& text, Look look, QWidget* parent = nullptr);

    const Look& look() const { return look_; }
    void setLook(Look look);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double contentWidth() const;

    Look look_;
    // The title as measured in the look's font, and as drawn in the font it is shrunk to: only the
    // start of a long title (a signal's name) is measured, once per font, and cut once per width.
    mutable VitrelUI::KeptLine measured_;
    VitrelUI::KeptLine drawn_;
};

} // namespace qv
