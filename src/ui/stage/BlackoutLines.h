#pragma once

// A group of black-screen lines shown together, centred on the stage one under the other: the first
// line of several in the lead tone, the rest in plain copy, a lone line in the monologue tone (or the
// finale tones for the closing lines). Each line arrives 0.11 s after the one above it, rising 26
// points as it fades in; all leave together. The group is laid out and its glowing lines drawn once
// per stage size and device pixel ratio; paint() only composites them.

#include "ui/stage/BlackoutLine.h"

#include <vector>

#include <QImage>
#include <QList>
#include <QPointF>
#include <QSizeF>
#include <QStringList>

class QPainter;

namespace qv {

class BlackoutLines
{
public:
    static constexpr double staggerSeconds = 0.11;
    static constexpr double rise = 26;
    static constexpr double horizontalPadding = 40;

    BlackoutLines() = default;
    BlackoutLines(QStringList lines, QSizeF size, bool finale);

    // Spacing between lines: 1.4 % of the stage width, between 12 and 20 points.
    static double spacing(double stageWidth);

    const QStringList& lines() const { return lines_; }
    bool isEmpty() const { return lines_.isEmpty(); }
    QList<BlackoutLine::Tone> tones() const;
    // The top-left of each line's text box within the stage, at full visibility.
    QList<QRectF> textBoxes() const;

    // Draws the lines with line i at `visibility(i)` (0 to 1): its opacity, and (1 - v) x 26 points
    // below its place. Builds the images on first use at the painter's device pixel ratio.
    template <typename Visibility> void paint(QPainter& p, double ratio, Visibility visibility) const
    {
        prepare(ratio);
        for (size_t i = 0; i < images_.size(); ++i)
            paintLine(p, i, visibility(int(i)));
    }

private:
    void prepare(double ratio) const;
    void paintLine(QPainter& p, size_t i, double visibility) const;

    QStringList lines_;
    QSizeF size_;
    bool finale_ = false;
    QList<QRectF> boxes_;
    mutable double ratio_ = 0;
    mutable std::vector<QImage> images_;
    mutable std::vector<QPointF> origins_;
};

} // namespace qv
