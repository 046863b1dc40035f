#pragma once

// One line of a text that a control fits into its width and draws at every paint, worked out once.
// Only the start of a long text is ever measured or drawn (no line shows more, even of the narrowest
// letters), laid out through the break rule; its natural width is measured once per text and font,
// it is shrunk and cut with an ellipsis once per width, and the fitted line is shaped once
// (ShapedLine). A sound text is measured, cut and drawn exactly as QFontMetricsF and drawText do.

#include "ui/design/ShapedLine.h"

#include <QFont>
#include <QRectF>
#include <QString>

namespace qv::VitrelUI {

class KeptLine
{
public:
    // The most units of a text measured and drawn, "…" after them: more than any screen shows on one line.
    static constexpr qsizetype drawnLimit = 2'000;

    // `text` cut after `drawnLimit` - 1 units (never inside a surrogate pair) with "…", when longer.
    static QString cutAtLimit(QString text);
    // The start of `text` that a line can show: up to `drawnLimit` units, laid out through the break rule.
    static QString drawnStart(const QString& text);

    // The drawn start of `text` as measured in `font`.
    const QString& drawn(const QString& text, const QFont& font);
    // The advance of the drawn start of `text` in `font`.
    double natural(const QString& text, const QFont& font);
    // One line fitted to a width, and the advance of its text in its font.
    struct Fit
    {
        QFont font;
        QString text;
        double advance = 0;
    };
    // `text` in `font` fitted into `width`: shrunk to at most `minimumScale`, then cut at the end.
    const Fit& fitted(const QString& text, const QFont& font, double width, double minimumScale = 1);
    // Draws a fitted text in the painter's font and pen as p.drawText(rect, flags, text) does.
    void draw(QPainter& p, const QRectF& rect, int flags, const QString& fittedText);

    // How many times a text was measured, fitted to a width and shaped, for tests and probes.
    int measurings() const { return measurings_; }
    int fittings() const { return fittings_; }
    int shapings() const { return shaped_.shapings(); }

private:
    void follow(const QString& text, const QFont& font);

    QString text_;
    QFont font_;
    bool measured_ = false;
    QString drawn_;
    double natural_ = 0;
    bool isFitted_ = false;
    double fittedWidth_ = 0;
    double fittedScale_ = 1;
    Fit fitted_;
    ShapedLine shaped_;
    int measurings_ = 0;
    int fittings_ = 0;
};

} // namespace qv::VitrelUI
