/*
 * Assembles the exhibit from top to bottom out of provenance and band data, and holds two local
 * widgets: a grid for the headline figures and a chip for each defining signal. Everything is
 * built once in the constructor; afterwards only the field reacts, through setProgress(). The
 * arrow, the spoken words and the chip colour all read the same direction text, so a new direction
 * must be added to each of them.
 */
#include "ui/exhibits/FingerprintExhibit.h"

#include "core/exhibits/ExhibitFormat.h"
#include "ui/design/KeptLine.h"
#include "ui/design/Vitrel.h"
#include "ui/design/VitrelPaint.h"
#include "ui/exhibits/ExhibitBlocks.h"
#include "ui/exhibits/ExhibitFlow.h"
#include "ui/exhibits/ExhibitNote.h"
#include "ui/exhibits/ExhibitPalette.h"
#include "ui/exhibits/FigureCell.h"
#include "ui/exhibits/FingerprintField.h"
#include "ui/exhibits/TrendRow.h"
#include "ui/exhibits/WindowSpan.h"

#include <cmath>

#include <QFontMetricsF>
#include <QPainter>

namespace qv {

namespace {

// Four cells in one row when they fit the width at their natural sizes, else two rows of two.
class FigureGrid : public QWidget
{
public:
    // The cells arrive without a parent and are adopted here, which gives the grid their
    // ownership. No layout is installed, so resizeEvent() has to place them.
    FigureGrid(std::vector<FigureCell*> cells, QWidget* parent)
        : QWidget(parent)
        , cells_(std::move(cells))
    {
        for (FigureCell* cell : cells_)
            cell->setParent(this);
        QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        // Qt layouts look at this flag in the size policy before they ask for heightForWidth(), so
        // the grid can grow taller when it turns to two rows.
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    bool oneRow(int width) const { return width >= oneRowWidth(); }
    bool hasHeightForWidth() const override { return true; }
    // The tallest cell sets the height of every row, with 72 as the floor. Cells of 80 give 80 in
    // one row and 2 * 80 + 8 = 168 in two. Two rows are assumed whenever one does not fit, so the
    // grid suits three or four cells.
    int heightForWidth(int width) const override
    {
        int row = 0;
        for (FigureCell* cell : cells_)
            row = std::max({row, 72, cell->sizeHint().height()});
        return oneRow(width) ? row : 2 * row + spacing;
    }
    QSize sizeHint() const override { return QSize(oneRowWidth(), heightForWidth(oneRowWidth())); }
    // The zero width lets a layout squeeze the grid below its one-row width, which is how the
    // two-row form is reached.
    QSize minimumSizeHint() const override { return QSize(0, heightForWidth(0)); }

protected:
    void resizeEvent(QResizeEvent*) override
    {
        // With no cells the column count below would be zero, and it is used as a divisor.
        if (cells_.empty())
            return;
        const int h = heightForWidth(width());
        const bool single = oneRow(width());
        const int columns = single ? int(cells_.size()) : 2;
        // Undoes the sum in heightForWidth(): (168 - 8) / 2 = 80. It uses the height the width
        // calls for, not the height actually given.
        const int rowHeight = single ? h : (h - spacing) / 2;
        // Four cells in a width of 402 get w = (402 - 24) / 4 = 94.5. The left edges 0, 102.5, 205
        // and 307.5 round to 0, 103, 205 and 308, so the widths are 95, 94, 95 and 94, the gaps
        // stay 8 and the last cell ends at 402.
        const double w = (width() - spacing * double(columns - 1)) / double(columns);
        for (size_t i = 0; i < cells_.size(); ++i) {
            // Both edges are rounded, not the width, so the last cell ends on the grid's own edge.
            const double left = double(i % size_t(columns)) * (w + spacing);
            const int x = int(std::round(left));
            cells_[i]->setGeometry(
                x, int(i / size_t(columns)) * (rowHeight + spacing), int(std::round(left + w)) - x, rowHeight);
        }
    }

private:
    // The sum of the natural widths and the gaps between them. It is asked of the cells each time,
    // so a changed size hint is taken into account.
    int oneRowWidth() const
    {
        int total = spacing * (int(cells_.size()) - 1);
        for (FigureCell* cell : cells_)
            total += cell->sizeHint().width();
        return total;
    }

    static constexpr int spacing = 8;
    std::vector<FigureCell*> cells_;
};

// A defining signal: its label and direction arrow in a thin border.
class DefiningChip : public QWidget
{
public:
    DefiningChip(const FingerprintVisual::Defining& signal, QWidget* parent)
        : QWidget(parent)
        , label_(signal.label)
        , arrow_(FingerprintExhibit::arrow(signal.direction))
        , font_(Vitrel::Typography::label(11.5, QFont::Medium))
    {
        const QString direction = signal.direction.value_or(QString());
        // A direction that is absent or is neither "up" nor "down" gets the neutral colour, in
        // step with the double arrow and "held steady".
        arrowColor_ = direction == QLatin1String("up")
            ? ExhibitPalette::you
            : (direction == QLatin1String("down") ? ExhibitPalette::partner : Vitrel::Palette::textTertiary);
        setAccessibleName(label_ + QLatin1Char(' ') + FingerprintExhibit::spokenDirection(signal.direction));
        setObjectName(signal.id);
    }

    // The fixed parts are 9 + 5 + 9 = 23. A label of 60.4 and an arrow of 11 give 94.4, rounded up
    // to 95, plus 1 is 96; paintEvent() then has 96 - 23 - 11 = 62 for the label, so it is not cut
    // at its natural size.
    QSize sizeHint() const override
    {
        const QFontMetricsF m(font_);
        return QSize(int(std::ceil(9 + line_.natural(label_, font_) + 5 + m.horizontalAdvance(arrow_) + 9)) + 1,
            int(std::ceil(m.height() + 10)));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        VitrelPaint::fillAndStrokeInside(
            p, QRectF(rect()), Vitrel::Radius::tick, Qt::transparent, Vitrel::Palette::strokeStrong);
        const QFontMetricsF m(font_);
        p.setFont(font_);
        // A label wider than the chip is given is cut to what is left beside the arrow.
        const double arrowWidth = m.horizontalAdvance(arrow_);
        const VitrelUI::KeptLine::Fit& fitted = line_.fitted(label_, font_, std::max(0.0, width() - 23 - arrowWidth));
        const double labelWidth = fitted.advance;
        p.setPen(Vitrel::Palette::textSecondary);
        line_.draw(p, QRectF(9, 0, labelWidth + 1, height()), Qt::AlignLeft | Qt::AlignVCenter, fitted.text);
        p.setPen(arrowColor_);
        // Placed after the label as fitted, not at the right edge, so the arrow stays 5 away from
        // a shortened label too.
        p.drawText(QRectF(9 + labelWidth + 5, 0, arrowWidth + 1, height()), Qt::AlignLeft | Qt::AlignVCenter, arrow_);
    }

private:
    QString label_;
    QString arrow_;
    QColor arrowColor_;
    QFont font_;
    // The label as measured, cut and shaped: only its start is ever measured.
    mutable VitrelUI::KeptLine line_;
};

} // namespace

const QString FingerprintExhibit::readingNote
    = QStringLiteral("Each row is one behavior family. Brighter cells mean a higher average label rate in that window; "
                     "an unpainted cell was not measured.");

// The participant count is a fixed "2", not read from the provenance. A missing timespan shows the
// shared missing-value text, so there are four figures in every case.
std::vector<FingerprintExhibit::Figure> FingerprintExhibit::masthead(const ExhibitProvenance& provenance)
{
    return {
        {QStringLiteral("Messages analysed"), ExhibitFormat::count(provenance.messageCount), std::nullopt},
        {QStringLiteral("Timespan"), provenance.timespanLabel.value_or(ExhibitFormat::missing()), std::nullopt},
        {QStringLiteral("Participants"), QStringLiteral("2"), std::nullopt},
        {QStringLiteral("Signals tracked"), QString::number(provenance.trackedSignalCount),
            QStringLiteral("of ") + QString::number(provenance.vocabularySize)},
    };
}

// An empty optional compares unequal to both words, so it falls through to the double arrow
// without a separate test.
QString FingerprintExhibit::arrow(const std::optional<QString>& direction)
{
    if (direction == QStringLiteral("up"))
        return QStringLiteral("\u2191");
    if (direction == QStringLiteral("down"))
        return QStringLiteral("\u2193");
    return QStringLiteral("\u2194");
}

QString FingerprintExhibit::spokenDirection(const std::optional<QString>& direction)
{
    if (direction == QStringLiteral("up"))
        return QStringLiteral("rose");
    if (direction == QStringLiteral("down"))
        return QStringLiteral("fell");
    return QStringLiteral("held steady");
}

FingerprintExhibit::FingerprintExhibit(
    FingerprintVisual visual, ExhibitProvenance provenance, double progress, QWidget* parent)
    : QWidget(parent)
{
    auto* stack = ExhibitBlocks::column(this, 14);
    std::vector<FigureCell*> cells;
    // Created without a parent, because the grid that will own them does not exist yet.
    for (const Figure& figure : masthead(provenance))
        cells.push_back(
            new FigureCell(figure.title, figure.value, figure.suffix, std::nullopt, Vitrel::Palette::textPrimary));
    stack->addWidget(new FigureGrid(std::move(cells), this));
    std::vector<SparseSeries> series;
    for (const auto& band : visual.bands)
        series.push_back(band.series);
    stack->addWidget(new TrendRow(series, this));
    // The visual is copied here rather than moved, since its windows and defining signals are
    // still read below.
    field_ = new FingerprintField(visual, progress, 22, this);
    stack->addWidget(field_);
    stack->addWidget(new WindowSpan(visual.windows, this));
    stack->addWidget(new ExhibitNote(readingNote, false, this));
    // The holder is made only when there are signals, because an empty one would still take a
    // place and its spacing in the stack.
    if (!visual.definingSignals.empty()) {
        auto* chips = new QWidget(this);
        auto* flow = new ExhibitFlow(chips);
        for (const auto& signal : visual.definingSignals)
            flow->addWidget(new DefiningChip(signal, chips));
        stack->addWidget(chips);
    }
    if (provenance.samplingNote)
        stack->addWidget(new ExhibitNote(*provenance.samplingNote, true, this));
}

void FingerprintExhibit::setProgress(double progress)
{
    field_->setProgress(progress);
}

} // namespace qv
