#pragma once

// A label drawn on every paint, shaped once. QPainter::drawText(rect, flags, text) itemizes and shapes
// its text anew at each call, and a line that changes script at every letter is an item per letter; a
// ShapedLine keeps the shaped layout of the text it last drew and draws it as drawText would (the same
// lines, positions and clip, so the same pixels), shaping again only when the text, the painter's font
// or its resolution changes. The text is laid out through the break rule (BreakRule.h), so a cluster
// longer than any sound one is never shaped whole.
//
// What drawText treats apart (tabs, texts with length variants, flags other than alignment and a single
// line, fonts drawn with lines through them, a line laid out right to left) it draws itself.

#include <QFont>
#include <QList>
#include <QRectF>
#include <QString>
#include <QTextLayout>

class QPainter;

namespace qv::VitrelUI {

class ShapedLine
{
public:
    // Draws `text` in the painter's font and pen within `rect` as p.drawText(rect, flags, text) does.
    void draw(QPainter& p, const QRectF& rect, int flags, const QString& text);
    // How many times a text has been shaped, for tests and probes.
    int shapings() const { return shapings_; }

private:
    static bool drawnApart(const QPainter& p, int flags, const QString& text);
    void shape(const QPainter& p, const QString& text, bool singleLine);

    QString text_;
    bool singleLine_ = false;
    QFont font_;
    Qt::LayoutDirection direction_ = Qt::LeftToRight;
    int dpi_ = 0;
    bool shaped_ = false;
    QTextLayout layout_;
    // The height of the lines down to each line and the widest of them, as drawText adds them up.
    QList<double> bottoms_;
    QList<double> widths_;
    int shapings_ = 0;
};

} // namespace qv::VitrelUI
