#pragma once

// The drawing of the exhibits' line chart, kept apart from its widget: window series over a percent
// grid and a window axis, shaded bands, an optional marker on one window, and lines drawn faintly over
// their whole length and strongly up to the reveal position. layout() computes every position when the
// data or the size change; setProgress() only moves the reveal; paint() draws what is ready. A missing
// value breaks a line and is never bridged.

#include "core/exhibits/SparseMath.h"
#include "core/exhibits/TaxonomyModel.h"
#include "ui/design/KeptLine.h"
#include "ui/design/chart/LineMark.h"

#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>

class QPainter;

namespace qv {

// One series: one optional fraction per window.
struct ExhibitLine
{
    SparseSeries values;
    QColor color;
    double width = 1.8;
    bool dashed = false;
    double opacity = 1;
};

// A shaded span of windows, from `start` to `end` inclusive.
struct ExhibitBand
{
    int start = 0;
    int end = 0;
    QColor color;
    std::optional<QString> label;
};

// A vertical marker on one window.
struct ExhibitMarker
{
    int index = 0;
    QString label;
};

class ExhibitLinePainter
{
public:
    // Around the plot, for the grid labels on the leading side and the window labels below.
    static constexpr double insetTop = 12, insetLeading = 46, insetBottom = 26, insetTrailing = 12;

    // A text anchored by a corner or the middle of its top edge (or, for grid labels, its trailing edge
    // and vertical centre). Only its start is measured, once per font; past `room` it is cut with an
    // ellipsis, once per width; the drawn line is shaped once. Copies share what was worked out.
    struct Text
    {
        QString text;
        QPointF anchor;
        Qt::Alignment alignment;
        double room = std::numeric_limits<double>::infinity();
        std::shared_ptr<VitrelUI::KeptLine> kept = std::make_shared<VitrelUI::KeptLine>();
    };
    struct GridRule
    {
        double value = 0;
        double y = 0;
        // Of the rule colour's own opacity: 2 for the baseline, 0.8 otherwise.
        double opacityFactor = 0.8;
        Text label;
    };
    struct BandRect
    {
        QRectF rect;
        QColor color;
        std::optional<Text> caption;
    };
    struct Reveal
    {
        double p = 0;
        double pos = 0;
        int base = 0;
        int next = 0;
        double frac = 0;
    };

    ExhibitLinePainter(TaxonomyWindows windows, std::vector<ExhibitLine> lines, std::vector<ExhibitBand> bands,
        std::optional<ExhibitMarker> marker, std::optional<double> maximum, double progress, bool trend);
    ~ExhibitLinePainter();
    ExhibitLinePainter(ExhibitLinePainter&&) noexcept;
    ExhibitLinePainter& operator=(ExhibitLinePainter&&) noexcept;

    void layout(const QSizeF& size, double devicePixelRatio = 1);
    void setProgress(double progress);
    void paint(QPainter& painter) const;
    // The two halves of paint(): what never moves with the progress (bands, grid, window labels and
    // the ghosts), and what does (the marker and the revealed lines).
    void paintStill(QPainter& painter) const;
    void paintMoving(QPainter& painter) const;
    // Lays out for `size` (and the painter's pixel ratio) when needed, then paints.
    void draw(QPainter& painter, const QSizeF& size);

    // The display list of the last layout.
    int windowCount() const { return n_; }
    bool drawsAnything() const { return n_ >= 2; }
    QRectF plot() const { return plot_; }
    double top() const { return top_; }
    double x(int window) const;
    double y(double value) const;
    const std::vector<BandRect>& bandRects() const { return bandRects_; }
    const std::vector<GridRule>& grid() const { return grid_; }
    const std::vector<Text>& windowLabels() const { return windowLabels_; }
    const Reveal& reveal() const { return reveal_; }
    bool markerShown() const;
    std::optional<double> markerX() const;
    std::optional<Text> markerLabel() const;
    // Per line, in order: its faint full-length ghost and its revealed part.
    const LineMark& ghost(int line) const { return *ghosts_[size_t(line)]; }
    const LineMark& revealed(int line) const { return *revealedLines_[size_t(line)]; }
    bool revealedShown() const { return reveal_.p > 0.001; }

    // The value at the top of the plot: the maximum when given and finite, else the largest finite
    // value of all lines; never below 0.000001.
    static double topValue(const std::vector<ExhibitLine>& lines, std::optional<double> maximum);
    // Rules from 0 to `top` (plus a hair for rounding) at a nice step of a quarter of it, labelled in
    // percent with one decimal when the step is under one percent.
    static std::vector<GridRule> rateGrid(double top, const QRectF& plot);
    // The windows (of m) that get an axis label in a plot this wide: 2 to 6 of them, spread evenly.
    static std::vector<int> axisWindows(int m, double plotWidth);
    // The window labels under the plot at positions `xs`; `labels` holds one entry per position. Each
    // has the room its anchor leaves inside the plot's width.
    static std::vector<Text> windowAxis(const QRectF& plot, const std::vector<double>& xs, const QStringList& labels);
    static Reveal revealAt(double progress, int windows);
    // The points of one series in window units, scaled so that values above `top` rise at most 8 %
    // over it and values below 0 sit on the baseline; values alone between gaps are left out (they
    // draw no segment).
    static ChartSeries chartSeries(const SparseSeries& values, int windows, double top);

    static void drawRateGrid(QPainter& painter, const std::vector<GridRule>& grid, const QRectF& plot);
    static void drawWindowAxis(QPainter& painter, const std::vector<Text>& labels);
    static void drawText(QPainter& painter, const Text& text, const QFont& font, const QColor& color);
    // Where drawText draws `text` in `font`, and what it draws there.
    static QRectF textBox(const Text& text, const QFont& font);
    static QString shownText(const Text& text, const QFont& font);

    static QFont axisFont();

private:
    TaxonomyWindows windows_;
    std::vector<ExhibitLine> lines_;
    std::vector<ExhibitBand> bands_;
    std::optional<ExhibitMarker> marker_;
    std::shared_ptr<VitrelUI::KeptLine> markerKept_ = std::make_shared<VitrelUI::KeptLine>();
    std::optional<double> maximum_;
    double progress_;
    bool trend_;

    int n_ = 0;
    QSizeF size_;
    double ratio_ = 0;
    QRectF plot_;
    double top_ = 0;
    std::vector<BandRect> bandRects_;
    std::vector<GridRule> grid_;
    std::vector<Text> windowLabels_;
    Reveal reveal_;
    std::vector<std::unique_ptr<LineMark>> ghosts_;
    std::vector<std::unique_ptr<LineMark>> revealedLines_;
};

} // namespace qv
