#pragma once

// One line of plain text drawn in a design font: the base of the eyebrow, mono text, system label,
// figure and ticked label. When the line is too narrow the text first shrinks (down to the minimum
// scale) and is then cut with an ellipsis, and the whole text shows as its tooltip; a fixed line always
// claims its full natural width. Only the start of a very long text is ever measured or drawn, so a
// text of megabytes costs what a line does; it is measured once per text and font and fitted once per
// width, so a paint or a layout only draws or reads what was worked out (a start that changes script
// at every letter is a thousand items for Qt to shape); the fitted line is shaped once and drawn as kept.

#include "ui/design/KeptLine.h"
#include "ui/design/ShapedLine.h"
#include "ui/design/VitrelPaint.h"

#include <optional>

#include <QColor>
#include <QFont>
#include <QWidget>

namespace qv::VitrelUI {

class TextLine : public QWidget
{
    Q_OBJECT

public:
    // The most units of the shown text measured and drawn, "…" after them: more than any screen
    // shows on one line, even shrunk to the minimum scale.
    static constexpr qsizetype drawnLimit = KeptLine::drawnLimit;

    explicit TextLine(const QString& text = {}, QWidget* parent = nullptr);

    // The text as given; shownText() is what is drawn (subclasses may transform it).
    QString text() const { return text_; }
    void setText(const QString& text);
    virtual QString shownText() const { return text_; }
    // The shown text as it is measured and drawn: up to `drawnLimit` units of it.
    QString drawnText() const;

    QFont textFont() const { return font_; }
    void setTextFont(const QFont& font);
    QColor color() const { return color_; }
    void setColor(const QColor& color);
    double minimumScale() const { return minimumScale_; }
    void setMinimumScale(double scale);
    bool isFixed() const { return fixed_; }
    void setFixed(bool fixed);
    void setAlignment(Qt::Alignment alignment);

    // Whether the text is cut short at the current width.
    bool isCut() const;
    // What a paint draws at the current width: the drawn text, elided when it does not fit shrunk.
    QString fittedText() const;
    // How far below the top the text stands, centred as it is drawn, at the line's natural height.
    double baseline() const;
    // How many times the drawn text has been shaped, for tests and probes: once per text, font and width.
    int shapings() const { return shaped_.shapings(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void textChanged();

private:
    double naturalWidth() const;
    const VitrelPaint::FittedLine& fittedAt(int width) const;

    QString text_;
    QFont font_;
    QColor color_;
    double minimumScale_ = 1;
    bool fixed_ = false;
    Qt::Alignment alignment_ = Qt::AlignLeft | Qt::AlignVCenter;
    mutable std::optional<double> natural_;
    // The line as fitted at `fittedWidth_` (-1 when not fitted since the last change).
    mutable VitrelPaint::FittedLine fitted_;
    mutable int fittedWidth_ = -1;
    // The fitted line as shaped for the last paint.
    ShapedLine shaped_;
};

} // namespace qv::VitrelUI
