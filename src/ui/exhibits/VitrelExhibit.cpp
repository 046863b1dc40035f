/*
 * Builds a widget that sets the earlier half of each trajectory against the later half and closes
 * with statements and an evidence line. One pass over the trajectories fills both the comparison
 * rows and the series for the trend row; a second makes one chart per trajectory inside a block
 * handed to the disclosure. Those charts are remembered in charts_, and setProgress passes the
 * progress on to them. The visual itself is not kept, so other content means a new widget.
 */
#include "ui/exhibits/VitrelExhibit.h"

#include "core/exhibits/ExhibitFormat.h"
#include "ui/design/RowButton.h"
#include "ui/design/Vitrel.h"
#include "ui/exhibits/ExhibitBlocks.h"
#include "ui/exhibits/ExhibitComparisonRows.h"
#include "ui/exhibits/ExhibitDisclosure.h"
#include "ui/exhibits/ExhibitLineChart.h"
#include "ui/exhibits/ExhibitNote.h"
#include "ui/exhibits/ExhibitPalette.h"
#include "ui/exhibits/TrendRow.h"
#include "ui/exhibits/WindowSpan.h"

namespace qv {

const QString VitrelExhibit::halvesNote
    = QStringLiteral("Each value averages measured window rates in that half of the "
                     "history. This compares time periods, not partners or "
                     "compatibility.");
const QString VitrelExhibit::evidenceTitle = QStringLiteral("The vitrel");

QString VitrelExhibit::evidenceNote(const VitrelVisual& visual)
{
    // Without a linked window the count is left out and only the confidence is worded, so the line
    // does not speak of 0 windows.
    if (visual.evidenceWindowCount < 1)
        return QStringLiteral("Read with ") + ExhibitFormat::confidence(visual.confidence);
    return ExhibitFormat::count(double(visual.evidenceWindowCount)) + QStringLiteral(" evidence windows linked \u00B7 ")
        + ExhibitFormat::confidence(visual.confidence);
}

VitrelExhibit::VitrelExhibit(
    VitrelVisual visual, double progress, ExhibitEvidenceAction onOpenEvidence, QWidget* parent)
    : QWidget(parent)
{
    using namespace ExhibitBlocks;
    auto* stack = column(this, 14);
    std::vector<ExhibitComparison> rows;
    std::vector<SparseSeries> series;
    for (const auto& trajectory : visual.trajectories) {
        rows.push_back({trajectory.id, trajectory.label, SignalUnit::rate, trajectory.earlyMean, trajectory.lateMean,
            std::nullopt});
        series.push_back(trajectory.values);
    }
    stack->addWidget(new ExhibitComparisonRows(std::move(rows), QStringLiteral("Earlier half"),
        QStringLiteral("Later half"), true, Vitrel::Palette::textTertiary, ExhibitPalette::you, this));
    stack->addWidget(new ExhibitNote(halvesNote, false, this));

    QVBoxLayout* allStack = nullptr;
    // Made without a parent, as the disclosure that receives it is built only after the block is
    // filled.
    QWidget* all = block(12, &allStack);
    allStack->addWidget(new TrendRow(series, all));
    for (size_t i = 0; i < visual.trajectories.size(); ++i) {
        const auto& trajectory = visual.trajectories[i];
        QVBoxLayout* one = nullptr;
        QWidget* entry = block(4, &one, all);
        entry->setObjectName(trajectory.id);
        one->addWidget(line(
            trajectory.label, Vitrel::Typography::label(12, QFont::DemiBold), Vitrel::Palette::textSecondary, entry));
        // Each chart holds a single line at full opacity, coloured by the trajectory's position,
        // without bands or a marker.
        auto* chart
            = new ExhibitLineChart(visual.windows, {{trajectory.values, ExhibitPalette::lab(int(i)), 2, false, 1}}, {},
                std::nullopt, std::nullopt, progress, 120, entry);
        // These are bare pointers in trajectory order; the widget tree owns the charts through
        // entry.
        charts_.push_back(chart);
        one->addWidget(chart);
        allStack->addWidget(entry);
    }
    stack->addWidget(
        new ExhibitDisclosure(QStringLiteral("Follow every signal through the full history"), false, all, this));
    stack->addWidget(new WindowSpan(visual.windows, this));
    stack->addWidget(line(QStringLiteral("What the history leaves you with"), Vitrel::Typography::title(15),
        Vitrel::Palette::textShell, this));

    QVBoxLayout* synthesis = nullptr;
    QWidget* statements = block(10, &synthesis, this);
    statements->setObjectName(QStringLiteral("synthesis"));
    for (const auto& row : visual.synthesis) {
        QVBoxLayout* entryStack = nullptr;
        QWidget* entry = block(2, &entryStack, statements);
        // The id as object name lets a single statement be found among its siblings.
        entry->setObjectName(row.id);
        entryStack->addWidget(line(row.label.toUpper(), Vitrel::Typography::tracked(Vitrel::Typography::mono(9.5), 1),
            Vitrel::Palette::textTertiary, entry));
        entryStack->addWidget(wrapped(row.value, Vitrel::Typography::body(14), Vitrel::Palette::textPrimary, 0, entry));
        synthesis->addWidget(entry);
    }
    stack->addWidget(statements);
    auto* note = new ExhibitNote(evidenceNote(visual), false, this);
    note->setObjectName(QStringLiteral("evidenceNote"));
    stack->addWidget(note);
    // Without an action there is no button at all. The lambda copies the action, since the
    // parameter is gone by the time of a click, and passes an empty first argument with the fixed
    // title.
    if (onOpenEvidence) {
        auto* button = new VitrelUI::RowButton(QStringLiteral("Explore the evidence"), VitrelUI::RowButton::Kind::Lead,
            QStringLiteral("quote.opening"), this);
        connect(button, &QAbstractButton::clicked, this, [onOpenEvidence] { onOpenEvidence({}, evidenceTitle); });
        stack->addWidget(button, 0, Qt::AlignLeft);
    }
}

void VitrelExhibit::setProgress(double progress)
{
    // The charts follow along whether or not the disclosure shows them, so opening it needs no
    // catching up.
    for (ExhibitLineChart* chart : charts_)
        chart->setProgress(progress);
}

} // namespace qv
