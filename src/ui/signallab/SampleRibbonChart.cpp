/*
 * Lays out a card around a chart and draws its ribbons in a small private plot widget. The
 * constructor fills the card from top to bottom; the plot then paints through the class's static
 * functions, which hold the scale, path and label arithmetic and need no widget. The scale is
 * worked out once per paint and shared by all ribbons, so their heights can be compared.
 */
#include "ui/signallab/SampleRibbonChart.h"

#include "ui/signallab/Lab.h"
#include "ui/signallab/LabPieces.h"

#include <algorithm>
#include <cmath>

#include <QBoxLayout>
#include <QDateTime>
#include <QLocale>
#include <QPainter>
#include <QTimeZone>

namespace qv {

namespace {

// Times are milliseconds since the epoch and may be fractional, as a midpoint is, so they are
// floored first. UTC and a fixed locale make the label the same on every machine.
QString shortDate(double ms)
{
    static const QLocale english(QLocale::English, QLocale::UnitedStates);
    return english.toString(QDateTime::fromMSecsSinceEpoch(qint64(std::floor(ms)), QTimeZone::utc()), u"MMM d");
}

class RibbonPlot : public QWidget
{
public:
    RibbonPlot(SampleReport::Chart chart, QList<double> dates)
        : chart_(std::move(chart))
        , dates_(std::move(dates))
    {
        setFixedHeight(200);
        // Pointer events pass to the widgets beneath, since the plot has nothing to react to.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const double W = width(), H = height();
        // At the fixed height of 200 the plot is 176 high with its zero at y 182, so it runs from
        // 6 to 182. ribbonPath repeats these two offsets; they must change together, or the
        // ribbons leave the grid.
        const double plotHeight = H - 24, bottom = H - 18;
        // The lines stand at one, two and three thirds of the scale, near y 123, 65 and 6; the
        // zero level has none.
        for (int k = 1; k <= 3; ++k) {
            const double y = bottom - plotHeight * k / 3.0;
            p.fillRect(QRectF(0, y - 0.5, W, 1), withOpacity(Lab::fg, 0.055));
        }
        // Without two dates there is no time axis, so only the grid is left.
        if (dates_.size() < 2)
            return;
        const double top = SampleRibbonChart::scaleTop(chart_);
        for (const SampleReport::Ribbon& ribbon : chart_.ribbons) {
            QPen pen(withOpacity(Lab::hex(ribbon.color), 0.95), 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
            p.setPen(pen);
            p.setBrush(Qt::NoBrush);
            p.drawPath(SampleRibbonChart::ribbonPath(ribbon, dates_, top, W, H));
        }
        const QStringList labels = SampleRibbonChart::dateLabels(dates_);
        p.setFont(Lab::mono(10));
        p.setPen(withOpacity(Lab::fg, 0.46));
        const QRectF band(0, H - 12, W, 12);
        p.drawText(band, Qt::AlignLeft | Qt::AlignVCenter, labels[0]);
        p.drawText(band, Qt::AlignHCenter | Qt::AlignVCenter, labels[1]);
        p.drawText(band, Qt::AlignRight | Qt::AlignVCenter, labels[2]);
    }

private:
    SampleReport::Chart chart_;
    QList<double> dates_;
};

} // namespace

SampleRibbonChart::SampleRibbonChart(SampleReport::Chart chart, QList<double> dates, QWidget* parent)
    : QWidget(parent)
{
    auto* card = new LabPieces::Panel(14, Lab::sunk, Lab::hair, this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(card);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(18, 18, 18, 18);
    column->setSpacing(10);
    column->addWidget(LabPieces::text(
        QStringLiteral("FROM THE REPORT"), Lab::tracked(Lab::mono(10.5, QFont::Medium), 1.4), Lab::faint));
    column->addWidget(LabPieces::wrapped(chart.title, Lab::serif(20), Lab::fg));
    auto* legend = new QHBoxLayout;
    legend->setSpacing(14);
    for (const SampleReport::Ribbon& ribbon : chart.ribbons) {
        auto* entry = new QHBoxLayout;
        entry->setSpacing(7);
        auto* swatch = new LabPieces::Panel(999, Lab::hex(ribbon.color), QColor());
        swatch->setFixedSize(16, 2);
        entry->addWidget(swatch, 0, Qt::AlignVCenter);
        entry->addWidget(LabPieces::text(ribbon.label, Lab::sans(12, QFont::Normal), Lab::soft), 0, Qt::AlignVCenter);
        legend->addLayout(entry);
    }
    legend->addStretch(1);
    column->addLayout(legend);
    // The plot gets copies, not moved values, because chart.note is still read on the next line.
    column->addWidget(new RibbonPlot(chart, dates));
    column->addWidget(LabPieces::wrapped(chart.note, Lab::sans(12.5, QFont::Normal), Lab::faint, 3));
}

// A largest value of 0.4 gives 0.44, leaving a tenth of headroom. The floor keeps the result above
// zero even when all values are 0, as ribbonPath divides by it.
double SampleRibbonChart::scaleTop(const SampleReport::Chart& chart)
{
    std::optional<double> largest;
    for (const SampleReport::Ribbon& ribbon : chart.ribbons)
        for (const std::optional<double>& value : ribbon.values)
            if (value)
                largest = std::max(largest.value_or(*value), *value);
    return largest ? std::max(*largest, 0.0001) * 1.1 : 1.1;
}

// Each missing value lifts the pen, and the next present one starts a new piece. The values 1, 2,
// none, 3 give one segment from 1 to 2; the lone 3 is only a move and adds no line.
QPainterPath SampleRibbonChart::ribbonPath(
    const SampleReport::Ribbon& ribbon, const QList<double>& dates, double top, double w, double h)
{
    QPainterPath path;
    if (dates.size() < 2)
        return path;
    const double first = dates.front();
    // At least one millisecond, so equal first and last dates do not divide by zero.
    const double span = std::max(dates.back() - first, 1.0);
    const double plotHeight = h - 24, bottom = h - 18;
    bool running = false;
    // Values without a date, or dates without a value, are left out at the end.
    const qsizetype n = std::min(ribbon.values.size(), dates.size());
    for (qsizetype i = 0; i < n; ++i) {
        if (!ribbon.values[i]) {
            running = false;
            continue;
        }
        // x follows the time rather than the index, so uneven dates keep their distances. With h
        // 200, a value at half of top lies at 182 − 88 = 94.
        const QPointF at(w * (dates[i] - first) / span, bottom - *ribbon.values[i] / top * plotHeight);
        if (running)
            path.lineTo(at);
        else
            path.moveTo(at);
        running = true;
    }
    return path;
}

// Returns three entries in either case, which the painting code relies on when it indexes them.
// The middle label is the midpoint in time, not the middle entry of the list, and so matches the
// centre of the axis.
QStringList SampleRibbonChart::dateLabels(const QList<double>& dates)
{
    if (dates.size() < 2)
        return {QString(), QString(), QString()};
    return {shortDate(dates.front()), shortDate((dates.front() + dates.back()) / 2), shortDate(dates.back())};
}

} // namespace qv
