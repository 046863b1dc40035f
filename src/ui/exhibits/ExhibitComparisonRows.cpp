/*
 * Lays out a list of comparisons as a column of rows with two painted bars each. The constructor
 * first gets one scale per unit from maximumByUnit() and passes it to both SideBars of a row, so
 * lengths are comparable within a unit. While painting, a SideBar calls back to the static
 * fillFraction() and valueText() for its fill and its printed value. Missing and non-finite values
 * both leave the track bare, but only a missing one takes the "Not measured" text.
 */
#include "ui/exhibits/ExhibitComparisonRows.h"

#include "core/exhibits/ExhibitFormat.h"
#include "ui/design/KeptLine.h"
#include "ui/design/Vitrel.h"
#include "ui/design/VitrelPaint.h"
#include "ui/exhibits/ExhibitBlocks.h"
#include "ui/exhibits/ExhibitNote.h"

#include <algorithm>
#include <cmath>

#include <QFontMetricsF>
#include <QPainter>

namespace qv {

namespace {

// The value column is fixed, as is the name column, so the tracks of all rows start and end at the
// same x and equal fractions give equal lengths.
constexpr int valueWidth = 96;
constexpr int gap = 10;

// One side of a row: its name in a fixed column, the track with its fill, and the printed value.
class SideBar : public QWidget
{
public:
    SideBar(QString name, int nameWidth, std::optional<double> value, SignalUnit unit, double scale, QColor color,
        QWidget* parent)
        : QWidget(parent)
        , name_(std::move(name))
        , nameWidth_(nameWidth)
        , value_(value)
        , unit_(unit)
        , scale_(scale)
        , color_(std::move(color))
        , nameFont_(Vitrel::Typography::label(11.5))
        , valueFont_(Vitrel::Typography::mono(11.5, QFont::Medium))
    {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // The bar is only painted, so the accessible name spells out what it shows, the side's
        // name and its value.
        setAccessibleName(name_ + QStringLiteral(": ") + ExhibitComparisonRows::valueText(value_, unit_));
    }

    QSize sizeHint() const override
    {
        // The taller font decides the height, rounded up so that no text is clipped. With a name
        // column of 120 the preferred width is 120 + 10 + 60 + 10 + 96 = 296, while the minimum of
        // 244 still leaves a track of 8.
        const double h = std::max({12.0, QFontMetricsF(nameFont_).height(), QFontMetricsF(valueFont_).height()});
        return QSize(nameWidth_ + gap + 60 + gap + valueWidth, int(std::ceil(h)));
    }
    QSize minimumSizeHint() const override { return QSize(nameWidth_ + 2 * gap + valueWidth + 8, sizeHint().height()); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const double h = height();
        p.setFont(nameFont_);
        p.setPen(Vitrel::Palette::textSecondary);
        nameLine_.draw(p, QRectF(0, 0, nameWidth_, h), Qt::AlignLeft | Qt::AlignVCenter,
            nameLine_.fitted(name_, nameFont_, nameWidth_).text);
        const double barLeft = nameWidth_ + gap;
        // Clamped because a widget narrower than its fixed columns would give a negative track. At
        // a width of 400 with a name column of 120, the track starts at 130 and is 400 - 130 - 10
        // - 96 = 164 wide, so a fraction of 0.5 fills 82.
        const double barWidth = std::max(0.0, width() - barLeft - gap - valueWidth);
        const QRectF track(barLeft, h / 2 - 3, barWidth, 6);
        p.setPen(Qt::NoPen);
        p.setBrush(Vitrel::Palette::trackInactive);
        p.drawPath(VitrelPaint::roundedRect(track, 3));
        if (const auto fraction = ExhibitComparisonRows::fillFraction(value_, scale_)) {
            p.setBrush(color_);
            p.drawPath(VitrelPaint::roundedRect(QRectF(barLeft, track.top(), *fraction * barWidth, 6), 3));
        }
        p.setFont(valueFont_);
        // Only a missing value is dimmed; a present one keeps the primary colour even when it
        // draws no fill.
        p.setPen(value_ ? Vitrel::Palette::textPrimary : Vitrel::Palette::textQuaternary);
        p.drawText(QRectF(width() - valueWidth, 0, valueWidth, h), Qt::AlignRight | Qt::AlignVCenter,
            ExhibitComparisonRows::valueText(value_, unit_));
    }

private:
    QString name_;
    int nameWidth_;
    std::optional<double> value_;
    SignalUnit unit_;
    double scale_;
    QColor color_;
    QFont nameFont_;
    QFont valueFont_;
    // The name as measured, cut to its column and shaped: only its start is ever measured.
    VitrelUI::KeptLine nameLine_;
};

// Rejects infinities as well as NaN, since either would spoil a shared scale.
bool finite(std::optional<double> v)
{
    return v && std::isfinite(*v);
}

} // namespace

const QString ExhibitComparisonRows::closingNote = QStringLiteral(
    "Bars start at zero. Rows with the same unit share a scale; different units are not ranked against each other.");

std::map<SignalUnit::Value, double> ExhibitComparisonRows::maximumByUnit(const std::vector<ExhibitComparison>& rows)
{
    std::map<SignalUnit::Value, double> scale;
    for (const ExhibitComparison& row : rows) {
        // Looking the unit up creates its entry at 0, even when none of its values is finite. The
        // constructor relies on this when it calls at(), and negative values cannot pull the scale
        // below 0. Rows of one unit holding 0.2 and 0.5, then 0.4 and nothing, give 0.5.
        double& entry = scale[row.unit.value()];
        for (const auto& side : {row.left, row.right})
            if (finite(side))
                entry = std::max(entry, *side);
        entry = std::max(entry, 0.0);
    }
    return scale;
}

int ExhibitComparisonRows::sideLabelWidth(const QString& leftLabel, const QString& rightLabel)
{
    // The longer name decides for both sides, so the two tracks of a row stay aligned: 13
    // characters still give 120, 14 give 168.
    return std::max(leftLabel.size(), rightLabel.size()) > 13 ? 168 : 120;
}

std::optional<double> ExhibitComparisonRows::fillFraction(std::optional<double> value, double scale)
{
    // Written as a negated comparison so that a NaN scale is refused along with zero and negative
    // ones, before the division.
    if (!finite(value) || !(scale > 0))
        return std::nullopt;
    // A negative value gives 0 rather than none. There is no upper clamp, so `scale` must be at
    // least `value`, as it is when it comes from maximumByUnit() over the same rows: 3 on a scale
    // of 4 gives 0.75.
    return std::max(*value, 0.0) / scale;
}

std::optional<QString> ExhibitComparisonRows::differenceSentence(
    const ExhibitComparison& row, const QString& leftLabel, const QString& rightLabel)
{
    // A side that is present but not a number has no difference worth a sentence ("nan points").
    if (!finite(row.left) || !finite(row.right))
        return std::nullopt;
    const double left = *row.left, right = *row.right;
    // The raw values are compared exactly, not their printed forms.
    if (left == right)
        return QStringLiteral("The measured values are equal.");
    const double d = std::abs(left - right);
    // Rates and percents are held as fractions, hence the factor of 100: 0.42 on the left against
    // 0.30 on the right reads "12.0 percentage points higher for" and the left name.
    const QString amount = row.unit == SignalUnit::rate || row.unit == SignalUnit::percent
        ? QString::asprintf("%.1f percentage points", d * 100)
        : ExhibitFormat::byUnit(d, row.unit);
    const QString comparative
        = row.unit == SignalUnit::minutes ? QStringLiteral("longer for") : QStringLiteral("higher for");
    return amount + QLatin1Char(' ') + comparative + QLatin1Char(' ') + (right < left ? leftLabel : rightLabel)
        + QLatin1Char('.');
}

QString ExhibitComparisonRows::valueText(std::optional<double> value, SignalUnit unit)
{
    return value ? ExhibitFormat::byUnit(value, unit) : QStringLiteral("Not measured");
}

ExhibitComparisonRows::ExhibitComparisonRows(std::vector<ExhibitComparison> rows, const QString& leftLabel,
    const QString& rightLabel, bool showDifference, const QColor& leftColor, const QColor& rightColor, QWidget* parent)
    : QWidget(parent)
    , rows_(std::move(rows))
{
    using namespace ExhibitBlocks;
    auto* stack = column(this, 16);
    // The `rows` parameter has been moved from by now, so the body has to read `rows_`.
    const auto scales = maximumByUnit(rows_);
    const int nameWidth = sideLabelWidth(leftLabel, rightLabel);
    for (const ExhibitComparison& row : rows_) {
        QVBoxLayout* rowStack = nullptr;
        QWidget* host = block(7, &rowStack, this);
        // Lets a row's widget be looked up by the row's id.
        host->setObjectName(row.id);
        const double scale = scales.at(row.unit.value());
        rowStack->addWidget(
            wrapped(row.label, Vitrel::Typography::label(13, QFont::DemiBold), Vitrel::Palette::textPrimary, 0, host));
        rowStack->addWidget(new SideBar(leftLabel, nameWidth, row.left, row.unit, scale, leftColor, host));
        rowStack->addWidget(new SideBar(rightLabel, nameWidth, row.right, row.unit, scale, rightColor, host));
        if (showDifference)
            if (const auto sentence = differenceSentence(row, leftLabel, rightLabel))
                rowStack->addWidget(
                    wrapped(*sentence, Vitrel::Typography::body(12), Vitrel::Palette::textSecondary, 0, host));
        if (row.note)
            rowStack->addWidget(new ExhibitNote(*row.note, false, host));
        stack->addWidget(host);
    }
    // Added outside the loop, so it appears even when there are no rows.
    stack->addWidget(new ExhibitNote(closingNote, false, this));
}

} // namespace qv
