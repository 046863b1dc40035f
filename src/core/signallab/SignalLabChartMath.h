#pragma once

// The geometry and texts of the signal lab's chart, apart from any painting: the plot inside its
// margins, the value ceiling, the time and value mappings, grid and date labels, the clipped phase
// and silence bands, turning-point labels, the broken runs of a line, line widths by count, the
// tooltip's hits, rows and place, and the stage's reveal cutoff and readout. Everything is a pure
// function of the chart's inputs, so tables of cases test it without a window.

#include "core/signallab/SignalLabData.h"
#include "core/signallab/SignalLabMath.h"

#include <optional>

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

namespace qv::SignalLabChartMath {

// The chart's margins between its edges and the plot.
inline constexpr double left = 44;
inline constexpr double right = 18;
inline constexpr double bottom = 26;
inline constexpr double top = 8;

// Prints one number the way C's printf does with `format` ("%.2g%%", "%.1f%%"), in the C locale
// whatever the process's locale is.
QString printfC(const char* format, double value);

// The gap between a value label's trailing edge and the plot.
inline constexpr double labelGap = 6;
// The left margin that holds the widest value label whole: the usual 44, or more when a label (such
// as "101.46%") is wider than that leaves room for.
double leftFor(double widestLabel);
// The value labels' texts for a ceiling, bottom to top.
QStringList gridTexts(double yMax);

QRectF plotRect(QSizeF size, double leftMargin = left);
// 1.14 times the largest value of any point of any line (missing counts as 0), at least 0.5.
double yMax(const QList<SignalLabMath::Line>& lines);

struct Geometry
{
    QRectF plot;
    double min = 0; // the window's start
    double max = 1; // its end, exclusive
    double yMax = 0.5;

    double x(double t) const;
    double y(double v) const;
    // The instant under a pointer column, held inside the window.
    double timeAt(double px) const;
};

struct Label
{
    QPointF at;
    QString text;
};

// The five value levels 0, 1/4 ... 1 of yMax with their texts ("%.2g%%" below 1, else the locale's
// decimal form to two places and "%").
QList<Label> gridLabels(const Geometry& g);
QString gridLabel(double value);
// The calendar ticks of the window (day steps under 75 days, month steps beyond).
QList<double> ticks(double min, double max, int target);
// The date labels that fit, centred at (x, plot bottom + 13).
QList<Label> dateLabels(const Geometry& g, bool narrow);

struct Band
{
    double lo = 0;
    double hi = 0;
    bool shaded = false; // every second phase
    QString label; // empty: no label
};

QList<Band> phaseBands(
    const QList<SignalLabMath::Phase>& phases, const Geometry& g, double cutoff, bool live, bool narrow);
QList<Band> silenceBands(const QList<SignalLabMath::Silence>& silences, const Geometry& g, double cutoff, bool live);

struct TurnMark
{
    double ts = 0;
    SignalLabData::TurningPoint::Direction direction = SignalLabData::TurningPoint::Direction::recovery;
    bool passed = false;
    bool labelled = false;
};

QList<TurnMark> turnMarks(
    const QList<SignalLabData::TurningPoint>& turns, const Geometry& g, double cutoff, bool narrow);

// The shown points of a line (up to the cutoff while live) in runs broken at missing values; each run
// is a list of plot positions.
QList<QList<QPointF>> segments(const SignalLabMath::Line& line, const Geometry& g, double cutoff, bool live);

struct LineLook
{
    double baseWidth = 2;
    double focusedWidth = 3.2;
    double dotRadius = 3.5;
    bool areas = true;
    bool glows = true;
    bool endDots = true;
};
LineLook lineLook(int lineCount);

// The stage's view of the reveal: live with at most liveRevealLimit lines; the cutoff runs from the
// window's start to its end with the progress while live, and is the end otherwise.
bool isLive(int lineCount);
double cutoff(const SignalLabMath::WindowRange& range, double progress, bool live);
// The instant the readout names: the hovered one, the cutoff while a live reveal runs, else the
// window's last instant.
double readoutTime(
    const SignalLabMath::WindowRange& range, std::optional<double> hover, double progress, bool live, double cutoff);
// "12 lines · 3 weeks".
QString readoutSpan(int lineCount, const SignalLabMath::WindowRange& range);

struct Hit
{
    int line = 0; // index in the lines
    SignalLabMath::Point point;
    double value = 0;
};

// The lines with a value within max(3 days, window / 150) of `at`, each at its nearest such point,
// highest value first (equal values keep the lines' order).
QList<Hit> hits(const QList<SignalLabMath::Line>& lines, double at, double min, double max);

struct TooltipRow
{
    quint32 color = 0;
    QString name;
    QString value;
    QString counts; // empty: none shown
};

struct Tooltip
{
    QString header;
    QList<TooltipRow> rows;
    QString footer; // empty: none
    bool footerMuted = false; // "No messages this day"
};

Tooltip tooltip(const QList<SignalLabMath::Line>& lines, double at, double min, double max, bool smoothed);
// The card's top-left corner beside the crosshair at `px` in a chart `width` wide.
QPointF tooltipOrigin(double px, double width);
inline constexpr double tooltipMaxWidth = 300;

// "MMM yyyy" and "MMM d, yyyy" in English, UTC.
QString monthText(double ms);
QString dateText(double ms);

} // namespace qv::SignalLabChartMath
