#pragma once

// The face of a wrapping text whose height is estimated from its length before it is laid out: its
// average character and its line. A long list estimates thousands of rows this way in the time one
// of them takes to lay out.

#include <algorithm>
#include <cmath>

#include <QFont>
#include <QFontMetricsF>
#include <QString>

namespace qv::VitrelUI {

struct TextFace
{
    double charWidth = 1;
    double lineHeight = 0;

    TextFace(const QFont& font, double lineSpacing)
    {
        const QFontMetricsF metrics(font);
        charWidth = std::max(1.0, metrics.averageCharWidth());
        lineHeight = metrics.height() + lineSpacing;
    }

    // The lines `text` is expected to take wrapped to `width`: its paragraphs, each at least one line;
    // no more than `most` when it is held to that many (0: no limit).
    double lines(const QString& text, int width, int most = 0) const
    {
        const double perLine = std::max(1.0, std::floor(std::max(1, width) / charWidth));
        double lines = 0;
        for (qsizetype start = 0;;) {
            const qsizetype end = text.indexOf(QLatin1Char('\n'), start);
            const qsizetype length = (end < 0 ? text.size() : end) - start;
            lines += std::max(1.0, std::ceil(double(length) / perLine));
            if (end < 0 || (most > 0 && lines >= most))
                break;
            start = end + 1;
        }
        return most > 0 ? std::min(lines, double(most)) : lines;
    }

    // What `text` adds to a one-line text of this face (held to `most` lines when that is given).
    double extra(const QString& text, int width, int most = 0) const
    {
        return (lines(text, width, most) - 1) * lineHeight;
    }
};

} // namespace qv::VitrelUI
