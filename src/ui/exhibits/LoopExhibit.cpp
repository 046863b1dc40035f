/*
 * Builds a column of sections about a repeating sequence: its name and count, its steps, a table
 * of episodes, a timeline, bars per family and two closing rates. The constructor fills the column
 * once from the data it is given, and sections without usable data are left out or replaced by a
 * note. Static helpers compute the texts, table rows and geometry, and the two canvas classes
 * paint from them. The timeline's geometry is worked out for a size, so the canvas computes it
 * when painting and discards it on resize.
 */
#include "ui/exhibits/LoopExhibit.h"

#include "core/exhibits/ExhibitFormat.h"
#include "ui/design/Vitrel.h"
#include "ui/design/VitrelPaint.h"
#include "ui/exhibits/ExhibitBlocks.h"
#include "ui/exhibits/ExhibitDisclosure.h"
#include "ui/exhibits/ExhibitEyebrow.h"
#include "ui/exhibits/ExhibitLegend.h"
#include "ui/exhibits/ExhibitNote.h"
#include "ui/exhibits/ExhibitPalette.h"
#include "ui/exhibits/FigureCell.h"
#include "ui/exhibits/LedgerTable.h"

#include <algorithm>
#include <cmath>

#include <QFontMetricsF>
#include <QPainter>

namespace qv {

namespace {

// False for a missing value as well as for NaN and infinity, so callers may dereference after a
// true result.
bool finite(const std::optional<double>& v)
{
    return v && std::isfinite(*v);
}

class TimelineCanvas : public QWidget
{
public:
    // Takes its own copy of the data, because LoopExhibit does not keep one after its constructor
    // returns.
    TimelineCanvas(LoopVisual visual, QWidget* parent)
        : QWidget(parent)
        , visual_(std::move(visual))
    {
        setFixedHeight(96);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setAccessibleName(LoopExhibit::timelineLabel);
    }

protected:
    // Dot and date positions depend on the widget's size, so the next paint has to compute them
    // again.
    void resizeEvent(QResizeEvent*) override { timeline_.reset(); }
    void paintEvent(QPaintEvent*) override
    {
        if (!timeline_)
            timeline_ = LoopExhibit::timeline(visual_, QSizeF(size()));
        if (!timeline_)
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF& plot = timeline_->plot;
        p.setPen(QPen(withOpacity(ExhibitPalette::rule, 2), 1));
        p.drawLine(QPointF(plot.left(), plot.center().y()), QPointF(plot.right(), plot.center().y()));
        p.setPen(Qt::NoPen);
        for (const auto& dot : timeline_->dots) {
            p.setBrush(dot.color);
            // drawEllipse() takes radii, hence the halved diameter.
            p.drawEllipse(dot.center, dot.diameter / 2, dot.diameter / 2);
        }
        for (const auto& date : timeline_->dates)
            ExhibitLinePainter::drawText(
                p, date, Vitrel::Typography::mono(9.5, QFont::Medium), Vitrel::Palette::textTertiary);
    }

private:
    LoopVisual visual_;
    std::optional<LoopExhibit::Timeline> timeline_;
};

// One family around the episodes: its name, then three bars (before, during, after) with their rates.
class AroundBars : public QWidget
{
public:
    // `maximum` is the largest rate over all families, not just this one, so bar lengths can be
    // compared between rows.
    AroundBars(const LoopVisual::Around& around, double maximum, QWidget* parent)
        : QWidget(parent)
        , values_ {around.before, around.during, around.after}
        , maximum_(maximum)
        , font_(Vitrel::Typography::mono(10))
    {
        lineHeight_ = std::max(8.0, QFontMetricsF(font_).height());
        // Three lines with two gaps of 3 between them: a line height of 16 gives 54. paintEvent()
        // steps by the same line height plus 3.
        setFixedHeight(int(std::ceil(3 * lineHeight_ + 2 * 3)));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setFont(font_);
        // The right 56 points hold the rate and 8 separate it from the bar. A width of 300 leaves
        // 236 for the bar, and a widget narrower than 64 leaves 0.
        const double barWidth = std::max(0.0, width() - 8.0 - 56.0);
        for (int i = 0; i < 3; ++i) {
            const double top = i * (lineHeight_ + 3);
            const double middle = top + lineHeight_ / 2;
            const auto& value = values_[size_t(i)];
            // A missing or non-finite value has no bar, and neither has any value when the maximum
            // is 0, which also avoids dividing by it. The rate text is still drawn in each case.
            if (finite(value) && maximum_ > 0) {
                p.setPen(Qt::NoPen);
                // Entry i of phaseColors() must describe the same phase as values_[i]: before,
                // during, after.
                p.setBrush(LoopExhibit::phaseColors()[size_t(i)].second);
                // With a maximum of 0.6, a value of 0.3 fills half of the bar width, 118 of 236
                // points. Negative values are clamped to 0.
                const double w = std::clamp(*value / maximum_, 0.0, 1.0) * barWidth;
                p.drawPath(VitrelPaint::roundedRect(QRectF(0, middle - 2.5, w, 5), 2.5));
            }
            p.setPen(Vitrel::Palette::textTertiary);
            p.drawText(QRectF(width() - 56.0, top, 56, lineHeight_), Qt::AlignRight | Qt::AlignVCenter,
                ExhibitFormat::rate(value));
        }
    }

private:
    std::array<std::optional<double>, 3> values_;
    double maximum_;
    QFont font_;
    double lineHeight_;
};

} // namespace

const QString LoopExhibit::timelineLabel
    = QStringLiteral("Every episode of this sequence, placed across the relationship");
const QString LoopExhibit::noSequenceNote
    = QStringLiteral("The episodes in this report do not carry a step-by-step signal order, so the sequence inside the "
                     "loop is not reconstructed here.");
const QString LoopExhibit::undatedNote
    = QStringLiteral("These episodes are not timestamped on this report, so they cannot be placed on the timeline.");

// The one source for both the legend and the bars, so their colours cannot drift apart. The array
// is built on first use and lives until the program ends, so returning a reference is valid.
const std::array<std::pair<QString, QColor>, 3>& LoopExhibit::phaseColors()
{
    static const std::array<std::pair<QString, QColor>, 3> colors {
        std::pair {QStringLiteral("Before"), colorFromLabHex(0x736D64)},
        std::pair {QStringLiteral("During"), colorFromLabHex(0xD9A35F)},
        std::pair {QStringLiteral("After"), colorFromLabHex(0x8FCBD0)}};
    return colors;
}

QString LoopExhibit::occurrenceText(std::optional<double> occurrenceCount)
{
    if (!occurrenceCount)
        return QStringLiteral("Occurrence count was not measured on this report.");
    return QStringLiteral("This sequence appeared ") + ExhibitFormat::count(occurrenceCount)
        + QStringLiteral(" times.");
}

QString LoopExhibit::ledgerTitle(const LoopVisual& visual)
{
    return QStringLiteral("Inspect all ") + ExhibitFormat::count(double(visual.episodes.size()))
        + QStringLiteral(" recorded episodes");
}

// One row per episode, including those without a usable date that the timeline skips. The cell
// order must match the headers given in the constructor: date, sequence, messages, outcome.
std::vector<QStringList> LoopExhibit::ledgerRows(const LoopVisual& visual)
{
    std::vector<QStringList> rows;
    for (const auto& episode : visual.episodes)
        rows.push_back({ExhibitFormat::day(episode.startTsMs),
            episode.stateLabel.isEmpty() ? QStringLiteral("Recorded episode") : episode.stateLabel,
            ExhibitFormat::count(episode.messageCount),
            episode.resolved ? QStringLiteral("Settled") : QStringLiteral("Came back")});
    return rows;
}

// Grows from 10 at strength 0 to 26 at strength 1: 0.5 gives 18, and 2 is held at 26. An unknown
// strength draws like 0.
double LoopExhibit::diameter(std::optional<double> recurrenceStrength)
{
    if (!finite(recurrenceStrength))
        return 10;
    const double grow = 16 * *recurrenceStrength;
    // A negative strength would give a negative size; it draws as a point instead.
    return grow < 16 ? std::max(0.0, 10 + grow) : 26;
}

// Returns nothing when no time span or no dated episode can be found. That outcome depends on the
// data alone and never on `size`, which lets the constructor test with a sample size.
std::optional<LoopExhibit::Timeline> LoopExhibit::timeline(const LoopVisual& visual, const QSizeF& size)
{
    std::vector<double> stamps;
    for (const auto& t : visual.windows.timestamps)
        if (finite(t))
            stamps.push_back(*t);
    if (stamps.empty())
        return std::nullopt;
    // The first and last usable stamps are taken as the span without sorting, so the timestamps
    // must be in ascending order.
    const double start = stamps.front(), end = stamps.back();
    // A single stamp gives start equal to end, and the division below would then be by 0.
    if (!(start < end))
        return std::nullopt;
    Timeline out;
    // Leaves 10 points on each side, 8 above and 22 below for the dates. A size of 400 by 96 gives
    // a plot 380 wide and 66 high, with the dots on y 41 and the dates at y 82.
    out.plot = QRectF(10, 8, size.width() - 20, size.height() - 30);
    const double middle = out.plot.center().y();
    for (const auto& episode : visual.episodes) {
        if (!finite(episode.startTsMs))
            continue;
        // Linear in time: with a span from 1000 to 2000, an episode at 1500 lies halfway, at x =
        // 10 + 0.5 * 380 = 200.
        const double x = out.plot.left() + (*episode.startTsMs - start) / (end - start) * out.plot.width();
        // Dots are translucent, so episodes close in time remain visible where they overlap.
        out.dots.push_back({QPointF(x, middle), diameter(episode.recurrenceStrength),
            withOpacity(episode.resolved ? ExhibitPalette::success : ExhibitPalette::danger, 0.55)});
    }
    if (out.dots.empty())
        return std::nullopt;
    out.dates.push_back(
        {ExhibitFormat::day(start), QPointF(out.plot.left(), out.plot.bottom() + 8), Qt::AlignLeft | Qt::AlignTop});
    out.dates.push_back(
        {ExhibitFormat::day(end), QPointF(out.plot.right(), out.plot.bottom() + 8), Qt::AlignRight | Qt::AlignTop});
    return out;
}

double LoopExhibit::aroundMaximum(const LoopVisual& visual)
{
    // Starting at 0 means that no finite value, or none above 0, yields 0, which AroundBars takes
    // as a sign to draw no bars.
    double maximum = 0;
    for (const auto& around : visual.aroundEpisodes)
        for (const auto& v : {around.before, around.during, around.after})
            if (finite(v))
                maximum = std::max(maximum, *v);
    return maximum;
}

LoopExhibit::LoopExhibit(LoopVisual visual, QWidget* parent)
    : QWidget(parent)
{
    using namespace ExhibitBlocks;
    auto* stack = column(this, 16);

    QVBoxLayout* headerStack = nullptr;
    QWidget* header = block(5, &headerStack, this);
    headerStack->addWidget(new ExhibitEyebrow(QStringLiteral("The repeating sequence"), header));
    headerStack->addWidget(
        wrapped(visual.loopLabel, Vitrel::Typography::title(19), Vitrel::Palette::textShell, 0, header));
    headerStack->addWidget(wrapped(occurrenceText(visual.occurrenceCount), Vitrel::Typography::body(13),
        Vitrel::Palette::textSecondary, 0, header));
    stack->addWidget(header);

    if (visual.hasDerivedSequence()) {
        QVBoxLayout* steps = nullptr;
        QWidget* list = block(6, &steps, this);
        list->setObjectName(QStringLiteral("steps"));
        for (size_t i = 0; i < visual.sequence.size(); ++i) {
            const auto& step = visual.sequence[i];
            // This local hides the ExhibitBlocks function of the same name, so the calls below
            // have to be qualified.
            auto* line = new QWidget(list);
            line->setObjectName(step.id);
            auto* cells = row(line, 10);
            // Numbers count from 1 and are padded to two digits, so the first step reads 01 and
            // the tenth 10.
            auto* number = ExhibitBlocks::line(
                QString::asprintf("%02d", int(i) + 1), Vitrel::Typography::mono(11), Vitrel::Palette::accent, line);
            number->setFixed(true);
            cells->addWidget(number);
            // The label takes the stretch, which pushes the occurrence count to the right edge.
            cells->addWidget(ExhibitBlocks::line(step.label, Vitrel::Typography::label(13, QFont::Medium),
                                 Vitrel::Palette::textPrimary, line),
                1);
            auto* times = ExhibitBlocks::line(QStringLiteral("\u00D7") + QString::number(step.occurrences),
                Vitrel::Typography::mono(11), Vitrel::Palette::textTertiary, line);
            times->setFixed(true);
            cells->addWidget(times);
            steps->addWidget(line);
        }
        stack->addWidget(list);
    } else {
        stack->addWidget(new ExhibitNote(noSequenceNote, true, this));
    }

    if (!visual.episodes.empty())
        stack->addWidget(new ExhibitDisclosure(ledgerTitle(visual), false,
            new LedgerTable({QStringLiteral("Date"), QStringLiteral("Sequence"), QStringLiteral("Messages"),
                                QStringLiteral("Outcome")},
                ledgerRows(visual)),
            this));

    // The size only stands in for the real one, since the canvas computes its own geometry. The
    // check keeps an empty canvas from being shown where the note belongs.
    if (timeline(visual, QSizeF(400, 96)))
        stack->addWidget(new TimelineCanvas(visual, this));
    else
        stack->addWidget(new ExhibitNote(undatedNote, true, this));

    if (!visual.aroundEpisodes.empty()) {
        std::vector<ExhibitLegendItem> items;
        for (const auto& [label, color] : phaseColors())
            items.push_back({label, color, false, false});
        stack->addWidget(new ExhibitLegend(std::move(items), this));
        QVBoxLayout* bars = nullptr;
        QWidget* around = block(10, &bars, this);
        around->setObjectName(QStringLiteral("aroundBars"));
        // Computed once, before the rows are made, so that all of them share one scale.
        const double maximum = aroundMaximum(visual);
        for (const auto& entry : visual.aroundEpisodes) {
            auto* line = new QWidget(around);
            line->setObjectName(entry.id.rawValue());
            auto* cells = row(line, 10);
            auto* name
                = wrapped(entry.label(), Vitrel::Typography::label(11.5), Vitrel::Palette::textSecondary, 0, line);
            // The same name width in each row makes the bars start at the same x, even where a
            // name wraps.
            name->setFixedWidth(150);
            cells->addWidget(name, 0, Qt::AlignTop);
            cells->addWidget(new AroundBars(entry, maximum, line), 1, Qt::AlignTop);
            bars->addWidget(line);
        }
        stack->addWidget(around);
    }

    // The two closing rates are added whichever of the sections above were shown.
    auto* figures = new QWidget(this);
    auto* pair = row(figures, 10);
    pair->addWidget(
        new FigureCell(QStringLiteral("Episodes that recur"), ExhibitFormat::percent(visual.recurrenceRate, 0),
            std::nullopt, std::nullopt, Vitrel::Palette::textPrimary, figures));
    pair->addWidget(new FigureCell(QStringLiteral("Recurring episodes that settled"),
        ExhibitFormat::percent(visual.resolutionRate, 0), std::nullopt, std::nullopt, Vitrel::Palette::textPrimary,
        figures));
    stack->addWidget(figures);
}

} // namespace qv
