/*
 * Fills the panel once, in its constructor, with either a single note or a heading and legend
 * followed by the chart widget that the seam's chartBuilder makes. note() words the heading and is
 * reached only once the timeline is known to have buckets.
 */
#include "ui/dossier/SignalsPanel.h"

#include "ui/design/EmptyNote.h"
#include "ui/design/Section.h"
#include "ui/design/SignalLegend.h"

#include <QBoxLayout>

namespace qv {

SignalsPanel::SignalsPanel(
    const std::optional<TimelineSeries>& timeline, double width, const DossierSeams& seams, QWidget* parent)
    : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(20);
    // A timeline without buckets is treated like a missing one, and the chart builder is not
    // called for either.
    if (!timeline || timeline->buckets.isEmpty()) {
        column->addWidget(new VitrelUI::EmptyNote(QString::fromUtf8(noTimelineNote)));
        return;
    }
    auto* legend = new VitrelUI::SignalLegend(QStringLiteral("You"), QStringLiteral("Them"));
    auto* heading = new VitrelUI::Section(QStringLiteral("Signal traces"), note(*timeline), legend);
    heading->setObjectName(QStringLiteral("signalTraces"));
    column->addWidget(heading);
    QWidget* builder = seams.chartBuilder(*timeline, width);
    // A name the builder gave itself is kept; only an unnamed widget gets the default.
    builder->setObjectName(builder->objectName().isEmpty() ? QStringLiteral("chartBuilder") : builder->objectName());
    column->addWidget(builder);
}

QString SignalsPanel::note(const TimelineSeries& timeline)
{
    if (timeline.hasTimestamps())
        return QStringLiteral("Every signal the analysis tracked, across ") + QString::number(timeline.buckets.size())
            + QStringLiteral(" buckets.");
    return QStringLiteral("This export carried no readable dates, so the x-axis is position in the thread rather "
                          "than time.");
}

} // namespace qv
