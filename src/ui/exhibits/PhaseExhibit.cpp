/*
 * Shows the phases as a strip, as bands behind the family lines, as chips and as a detail panel,
 * all read from visual_.phases in one shared order. A chip click goes to select(), which stores
 * the phase id, and on to refresh(), which brings the strip, bands, chips and panel values in line
 * with it. The widgets are built once in the constructor and only updated afterwards, so chips_
 * and detailValues_ must keep the order in which they were filled.
 */
#include "ui/exhibits/PhaseExhibit.h"

#include "core/exhibits/ExhibitFormat.h"
#include "ui/design/Vitrel.h"
#include "ui/design/VitrelPaint.h"
#include "ui/exhibits/ExhibitBlocks.h"
#include "ui/exhibits/ExhibitChip.h"
#include "ui/exhibits/ExhibitFlow.h"
#include "ui/exhibits/ExhibitLegend.h"
#include "ui/exhibits/ExhibitLineChart.h"
#include "ui/exhibits/ExhibitNote.h"
#include "ui/exhibits/ExhibitPalette.h"
#include "ui/exhibits/TrendRow.h"

#include <algorithm>
#include <numeric>

#include <QPainter>

namespace qv {

namespace {

// Paints its segments from the exhibit's phases and current choice each time, so it holds no
// selection of its own and an update() is enough after a change. Both pointers are borrowed from
// the exhibit, which is also its parent.
class PhaseStrip : public QWidget
{
public:
    explicit PhaseStrip(const PhaseExhibit* owner, const std::vector<RelationshipPhase>* phases, QWidget* parent)
        : QWidget(parent)
        , owner_(owner)
        , phases_(phases)
    {
        setFixedHeight(8);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const auto widths = PhaseExhibit::segmentWidths(*phases_, width());
        const int active = owner_->activeIndex();
        double x = 0;
        for (size_t i = 0; i < widths.size(); ++i) {
            const QColor base = colorFromLabHex(i % 2 == 0 ? 0xD9A35F : 0x8FCBD0);
            p.fillRect(QRectF(x, 0, widths[i], height()), withOpacity(base, int(i) == active ? 0.95 : 0.4));
            // The 2 pixels are the gap that segmentWidths() has already set aside; change both
            // together or the segments no longer line up with the strip's width.
            x += widths[i] + 2;
        }
    }

private:
    const PhaseExhibit* owner_;
    const std::vector<RelationshipPhase>* phases_;
};

} // namespace

const QString PhaseExhibit::stripNote = QStringLiteral(
    "Segment widths show measured windows in each chapter, not calendar duration. Select a chapter to inspect what "
    "changed.");

// Shares the width out by window count after taking off a 2-pixel gap between neighbours, and
// returns one width per phase in the same order. In a strip 202 wide, phases of 3 and 1 windows
// share 200 and get 150 and 50. No phases give an empty list.
std::vector<double> PhaseExhibit::segmentWidths(const std::vector<RelationshipPhase>& phases, double width)
{
    std::vector<double> widths;
    if (phases.empty())
        return widths;
    double total = 0;
    for (const auto& phase : phases)
        total += phase.windowCount;
    // A sum of 0 would mean dividing by zero below; with 1 in its place, phases without windows
    // fall to the minimum width.
    if (total < 2)
        total = 1;
    const double room = width - 2 * (double(phases.size()) - 1);
    // The floor of 2 keeps a very short phase visible, and still gives a drawable width when the
    // strip is so narrow that room turns negative.
    for (const auto& phase : phases)
        widths.push_back(std::max(room * phase.windowCount / total, 2.0));
    return widths;
}

std::vector<ExhibitBand> PhaseExhibit::bands(const std::vector<RelationshipPhase>& phases, int active)
{
    std::vector<ExhibitBand> out;
    for (size_t i = 0; i < phases.size(); ++i) {
        // The active phase stands out at 0.07, while the others alternate between 0.035 and 0.015
        // so that neighbours can be told apart. An active of -1 highlights none.
        const double opacity = int(i) == active ? 0.07 : (i % 2 == 0 ? 0.035 : 0.015);
        out.push_back({phases[i].startIndex, phases[i].endIndex, colorFromLabHex(0xF4F1E9, opacity), phases[i].label});
    }
    return out;
}

QString PhaseExhibit::chipRange(const RelationshipPhase& phase)
{
    return ExhibitFormat::shortWindow(phase.startLabel) + QStringLiteral(" \u2013 ")
        + ExhibitFormat::shortWindow(phase.endLabel) + QStringLiteral(" \u00B7 ") + QString::number(phase.windowCount)
        + QStringLiteral(" windows");
}

std::vector<std::pair<QString, QString>> PhaseExhibit::details(const RelationshipPhase& phase)
{
    QStringList families;
    for (const auto& dominant : phase.dominantFamilies)
        families << dominant.family.label();
    // The number and order of these rows must not depend on the phase: refresh() matches them by
    // index to labels built once, and replaces the values but not the titles.
    return {
        {QStringLiteral("Window"),
            ExhibitFormat::window(phase.startLabel) + QStringLiteral(" \u2013 ")
                + ExhibitFormat::window(phase.endLabel)},
        {QStringLiteral("Messages"), ExhibitFormat::count(phase.messageCount)},
        {QStringLiteral("Signals that moved to open it"), QString::number(phase.supportingSignalCount)},
        {QStringLiteral("What stood out"),
            families.isEmpty() ? ExhibitFormat::missing() : families.join(QStringLiteral(" \u00B7 "))},
    };
}

// Looks the stored id up on each call instead of caching an index. The result of -1 without phases
// is what active() turns into null.
int PhaseExhibit::activeIndex() const
{
    if (visual_.phases.empty())
        return -1;
    if (selected_)
        for (size_t i = 0; i < visual_.phases.size(); ++i)
            if (visual_.phases[i].id == *selected_)
                return int(i);
    return 0;
}

const RelationshipPhase* PhaseExhibit::active() const
{
    const int index = activeIndex();
    return index < 0 ? nullptr : &visual_.phases[size_t(index)];
}

PhaseExhibit::PhaseExhibit(PhaseVisual visual, double progress, QWidget* parent)
    : QWidget(parent)
    , visual_(std::move(visual))
{
    using namespace ExhibitBlocks;
    auto* stack = column(this, 14);
    strip_ = new PhaseStrip(this, &visual_.phases, this);
    stack->addWidget(strip_);
    stack->addWidget(new ExhibitNote(stripNote, false, this));
    std::vector<SparseSeries> series;
    std::vector<ExhibitLine> lines;
    std::vector<ExhibitLegendItem> items;
    // Each overlay feeds three widgets: its values for the trend switch, a line for the chart and
    // a legend entry, whose colour comes from the same id as the line's.
    for (const auto& overlay : visual_.overlays) {
        series.push_back(overlay.values);
        lines.push_back({overlay.values, ExhibitPalette::family(overlay.id)});
        items.push_back({overlay.label(), ExhibitPalette::family(overlay.id), false, false});
    }
    stack->addWidget(new TrendRow(series, this));
    chart_ = new ExhibitLineChart(visual_.windows, std::move(lines), bands(visual_.phases, activeIndex()), std::nullopt,
        std::nullopt, progress, 250, this);
    stack->addWidget(chart_);
    stack->addWidget(new ExhibitLegend(std::move(items), this));

    auto* chipHost = new QWidget(this);
    auto* flow = new ExhibitFlow(chipHost);
    for (size_t i = 0; i < visual_.phases.size(); ++i) {
        const auto& phase = visual_.phases[i];
        QVBoxLayout* lines = nullptr;
        QWidget* label = block(2, &lines);
        lines->addWidget(line(QString::asprintf("%02d", int(i) + 1) + QStringLiteral("  ") + phase.label,
            Vitrel::Typography::label(11.5, QFont::Medium), Vitrel::Palette::textTertiary, label));
        lines->addWidget(line(chipRange(phase), Vitrel::Typography::mono(9.5), Vitrel::Palette::textTertiary, label));
        for (auto* text : label->findChildren<VitrelUI::TextLine*>())
            text->setFixed(true);
        auto* chip = new ExhibitChip(int(i) == activeIndex(), label, chipHost);
        chip->setObjectName(phase.id);
        // The lambda keeps its own copy of the id, since the loop's reference to the phase is gone
        // by the time of a click.
        const QString id = phase.id;
        connect(chip, &QAbstractButton::clicked, this, [this, id] { select(id); });
        chips_.push_back(chip);
        flow->addWidget(chip);
    }
    stack->addWidget(chipHost);

    // Without phases no panel is built, so detailPanel_ stays null and detailValues_ empty.
    if (const RelationshipPhase* phase = active()) {
        QVBoxLayout* rows = nullptr;
        detailPanel_ = panel(8, &rows, this);
        detailPanel_->setObjectName(QStringLiteral("detail"));
        for (const auto& [title, value] : details(*phase)) {
            auto* entry = new QWidget(detailPanel_);
            auto* cells = row(entry, 8);
            auto* name = wrapped(title, Vitrel::Typography::label(11.5), Vitrel::Palette::textTertiary, 0, entry);
            name->setFixedWidth(190);
            cells->addWidget(name, 0, Qt::AlignTop);
            auto* text = wrapped(
                value, Vitrel::Typography::label(12.5, QFont::Medium), Vitrel::Palette::textPrimary, 0, entry);
            cells->addWidget(text, 1, Qt::AlignTop);
            detailValues_.push_back(text);
            rows->addWidget(entry);
        }
        stack->addWidget(detailPanel_);
    }
}

// An id that matches no phase is stored all the same, and activeIndex() then falls back to the
// first phase.
void PhaseExhibit::select(const QString& phaseId)
{
    selected_ = phaseId;
    refresh();
}

void PhaseExhibit::setProgress(double progress)
{
    chart_->setProgress(progress);
}

void PhaseExhibit::refresh()
{
    const int index = activeIndex();
    strip_->update();
    chart_->setBands(bands(visual_.phases, index));
    for (size_t i = 0; i < chips_.size(); ++i)
        chips_[i]->setSelected(int(i) == index);
    if (const RelationshipPhase* phase = active()) {
        const auto rows = details(*phase);
        for (size_t i = 0; i < rows.size() && i < detailValues_.size(); ++i)
            detailValues_[i]->setText(rows[i].second);
    }
}

} // namespace qv
