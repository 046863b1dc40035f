/*
 * Builds and drives a widget that compares signal series on either side of a split window. The
 * constructor stacks comparison rows, trend row, line chart, legend, table and note, and puts them
 * straight into the state the starting progress calls for. Later calls of setProgress move the
 * chart, but restyle the rest only when the reveal crosses the split. An animation then runs a
 * change value from 0 to 1, or back, through applyChange, which hands the same value to the chart
 * lines, the band and the table. The legend has no steps between and switches at once.
 */
#include "ui/exhibits/TurnExhibit.h"

#include "core/design/MotionSettings.h"
#include "core/exhibits/ExhibitFormat.h"
#include "ui/design/KeptLine.h"
#include "ui/design/Vitrel.h"
#include "ui/exhibits/ExhibitBlocks.h"
#include "ui/exhibits/ExhibitComparisonRows.h"
#include "ui/exhibits/ExhibitLegend.h"
#include "ui/exhibits/ExhibitLineChart.h"
#include "ui/exhibits/ExhibitNote.h"
#include "ui/exhibits/ExhibitPalette.h"
#include "ui/exhibits/TrendRow.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include <QEasingCurve>
#include <QFontMetricsF>
#include <QPainter>
#include <QVariantAnimation>

namespace qv {

namespace {

constexpr double fadedOpacity = 0.22;

// The before/after table: a heading, then per series its label and the two values in fixed trailing
// columns, each line under a hairline. Painted as one piece so the whole table can fade.
class BeforeAfterTable : public QWidget
{
public:
    BeforeAfterTable(const TurnVisual& visual, QWidget* parent)
        : QWidget(parent)
        , heading_(TurnExhibit::tableHeading(visual))
        , headingFont_(Vitrel::Typography::label(11.5, QFont::DemiBold))
        , font_(Vitrel::Typography::mono(11))
    {
        for (const auto& series : visual.series)
            rows_.push_back({series.label, ExhibitFormat::rate(series.beforeMean), TurnExhibit::afterText(series),
                series.emphasised ? Vitrel::Palette::textPrimary : Vitrel::Palette::textTertiary});
        headingHeight_ = std::ceil(QFontMetricsF(headingFont_).height()) + 6;
        rowHeight_ = std::ceil(QFontMetricsF(font_).height()) + 8;
        setFixedHeight(int(headingHeight_ + rowHeight_ * double(rows_.size())));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setAccessibleName(heading_);
    }

    void setOpacity(double opacity)
    {
        opacity_ = opacity;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.setOpacity(opacity_);
        p.setFont(headingFont_);
        p.setPen(Vitrel::Palette::textSecondary);
        headingLine_.draw(p, QRectF(0, 0, width(), headingHeight_ - 6), Qt::AlignLeft | Qt::AlignVCenter,
            headingLine_.fitted(heading_, headingFont_, width()).text);
        p.setFont(font_);
        // Columns are placed from the right edge: at width 400 the after column starts at 316 and
        // the before column at 240, which leaves 234 for the label.
        const double afterLeft = width() - 84.0, beforeLeft = afterLeft - 6 - 70;
        for (size_t i = 0; i < rows_.size(); ++i) {
            const double top = headingHeight_ + rowHeight_ * double(i);
            p.fillRect(QRectF(0, top, width(), 1), Vitrel::Palette::hairline);
            const QRectF line(0, top + 4, width(), rowHeight_ - 8);
            Row& row = rows_[i];
            p.setPen(row.color);
            const double labelWidth = std::max(0.0, beforeLeft - 6);
            row.line->draw(p, QRectF(0, line.top(), labelWidth, line.height()), Qt::AlignLeft | Qt::AlignVCenter,
                row.line->fitted(row.label, font_, labelWidth).text);
            p.drawText(
                QRectF(beforeLeft, line.top(), 70, line.height()), Qt::AlignRight | Qt::AlignVCenter, row.before);
            p.drawText(QRectF(afterLeft, line.top(), 84, line.height()), Qt::AlignRight | Qt::AlignVCenter, row.after);
        }
    }

private:
    struct Row
    {
        QString label;
        QString before;
        QString after;
        QColor color;
        // The label as measured, cut to its column and shaped: only its start is ever measured.
        std::unique_ptr<VitrelUI::KeptLine> line = std::make_unique<VitrelUI::KeptLine>();
    };
    QString heading_;
    std::vector<Row> rows_;
    QFont headingFont_;
    QFont font_;
    double headingHeight_;
    double rowHeight_;
    double opacity_ = 1;
    VitrelUI::KeptLine headingLine_;
};

} // namespace

// Rounds to the nearest window, with progress that is not finite read as 0. Of 5 windows, progress
// 0.6 gives 0.6 * 4 = 2.4 and so window 2; no windows gives 0.
int TurnExhibit::revealIndex(double progress, int windows)
{
    const double p = std::isfinite(progress) ? std::clamp(progress, 0.0, 1.0) : 0.0;
    return int(std::round(p * std::max(windows - 1, 0)));
}

std::optional<int> TurnExhibit::validSplit(const TurnVisual& visual)
{
    if (visual.splitIndex && *visual.splitIndex >= 0 && *visual.splitIndex < visual.windows.count())
        return visual.splitIndex;
    return std::nullopt;
}

QString TurnExhibit::tableHeading(const TurnVisual& visual)
{
    return QStringLiteral("Signal values before and after ")
        + (visual.splitLabel ? ExhibitFormat::window(visual.splitLabel) : QStringLiteral("the shift"));
}

QString TurnExhibit::note(const TurnVisual& visual)
{
    QString text = visual.claim;
    if (visual.splitLabel)
        text += QStringLiteral(" Measured window: ") + ExhibitFormat::window(visual.splitLabel) + QLatin1Char('.');
    return text;
}

// A direction other than rose or fell leaves the bare value without an arrow.
QString TurnExhibit::afterText(const TurnVisual::Series& series)
{
    QString text = ExhibitFormat::rate(series.afterMean);
    if (series.direction == QStringLiteral("rose"))
        text += QStringLiteral(" \u2191");
    else if (series.direction == QStringLiteral("fell"))
        text += QStringLiteral(" \u2193");
    return text;
}

std::vector<ExhibitLine> TurnExhibit::lines(double change) const
{
    std::vector<ExhibitLine> out;
    for (size_t i = 0; i < visual_.series.size(); ++i) {
        const auto& s = visual_.series[i];
        // Emphasised lines stay at 1 while the others run from 1 down to 0.22; at change 0.5 they
        // are at 1 - 0.78 * 0.5 = 0.61.
        const double opacity = s.emphasised ? 1.0 : 1.0 + (fadedOpacity - 1.0) * change;
        out.push_back({s.values, ExhibitPalette::lab(int(i)), s.emphasised ? 2.4 : 1.2, false, opacity});
    }
    return out;
}

std::vector<ExhibitBand> TurnExhibit::bands(double change) const
{
    if (!split_ || change <= 0)
        return {};
    const int n = int(visual_.windows.count());
    // The band reaches one window to each side of the split and is cut at the ends: of 10 windows,
    // split 3 covers 2 to 4 and split 9 covers 8 to 9.
    return {{std::max(*split_ - 1, 0), std::min(*split_ + 1, n - 1), colorFromLabHex(0xD9A35F, 0.12 * change),
        std::nullopt}};
}

std::vector<ExhibitLegendItem> TurnExhibit::legendItems(bool past) const
{
    std::vector<ExhibitLegendItem> out;
    for (size_t i = 0; i < visual_.series.size(); ++i) {
        const auto& s = visual_.series[i];
        // The colour goes by position in visual_.series, as in lines(), so both loops must keep
        // the same order for the legend to match the chart.
        out.push_back({s.label, ExhibitPalette::lab(int(i)), false, past && !s.emphasised});
    }
    return out;
}

// split_ is read from visual_, not from the parameter, which has been moved from by then; this
// relies on visual_ being declared before split_.
TurnExhibit::TurnExhibit(TurnVisual visual, double progress, QWidget* parent)
    : QWidget(parent)
    , visual_(std::move(visual))
    , split_(validSplit(visual_))
    , progress_(progress)
{
    using namespace ExhibitBlocks;
    auto* stack = column(this, 14);
    std::vector<ExhibitComparison> rows;
    std::vector<SparseSeries> series;
    for (const auto& s : visual_.series) {
        if (s.emphasised)
            rows.push_back({s.id, s.label, SignalUnit::rate, s.beforeMean, s.afterMean, std::nullopt});
        series.push_back(s.values);
    }
    stack->addWidget(new ExhibitComparisonRows(std::move(rows), QStringLiteral("Before the turn"),
        QStringLiteral("After the turn"), true, Vitrel::Palette::textTertiary, ExhibitPalette::you, this));
    stack->addWidget(new TrendRow(series, this));

    const int n = int(visual_.windows.count());
    // With 5 windows and a split at 2 this turns true from progress 0.375, where 1.5 rounds up to
    // 2; a split at 0 is passed from the start.
    pastSplit_ = split_ && revealIndex(progress, n) >= *split_;
    std::optional<ExhibitMarker> marker;
    if (split_)
        marker = ExhibitMarker {*split_,
            QStringLiteral("Sustained shift \u00B7 ") + ExhibitFormat::shortWindow(visual_.windows.labels[*split_])};
    chart_ = new ExhibitLineChart(visual_.windows, lines(pastSplit_ ? 1 : 0), bands(pastSplit_ ? 1 : 0), marker,
        std::nullopt, progress, 250, this);
    stack->addWidget(chart_);
    legend_ = new ExhibitLegend(legendItems(pastSplit_), this);
    stack->addWidget(legend_);

    table_ = new BeforeAfterTable(visual_, this);
    table_->setObjectName(QStringLiteral("beforeAfter"));
    // A hidden widget takes no room in the layout, so the table claims its height only when it is
    // shown.
    table_->setVisible(pastSplit_);
    stack->addWidget(table_);
    stack->addWidget(new ExhibitNote(note(visual_), false, this));

    animation_ = new QVariantAnimation(this);
    animation_->setDuration(400);
    animation_->setEasingCurve(QEasingCurve::InOutCubic);
    connect(animation_, &QVariantAnimation::valueChanged, this,
        [this](const QVariant& value) { applyChange(value.toDouble()); });
    // A run that reaches its end emits finished, so the table is hidden here after a fade-out; a
    // run cut short by stop() leaves that to the next one.
    connect(animation_, &QVariantAnimation::finished, this, [this] { table_->setVisible(pastSplit_); });
}

void TurnExhibit::setProgress(double progress)
{
    progress_ = progress;
    chart_->setProgress(progress);
    const bool past = split_ && revealIndex(progress, int(visual_.windows.count())) >= *split_;
    // Progress on the same side of the split only moves the chart; without this return each step
    // would restart the fade.
    if (past == pastSplit_)
        return;
    pastSplit_ = past;
    legend_->setItems(legendItems(past));
    // Shown in both directions, since a fade back to 0 has to be seen before the table is hidden.
    table_->setVisible(true);
    animation_->stop();
    if (Vitrel::Motion::reduceMotion()) {
        applyChange(past ? 1 : 0);
        table_->setVisible(past);
        return;
    }
    const double from = past ? 0 : 1;
    animation_->setStartValue(from);
    animation_->setEndValue(1 - from);
    animation_->start();
}

void TurnExhibit::applyChange(double change)
{
    chart_->setLines(lines(change));
    chart_->setBands(bands(change));
    // table_ is a plain QWidget in the header because its class is local to this source; the
    // unchecked cast holds as long as the constructor puts a BeforeAfterTable there.
    static_cast<BeforeAfterTable*>(table_)->setOpacity(change);
}

} // namespace qv
