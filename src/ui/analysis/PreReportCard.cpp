/*
 * Turns one pre-report into a finished card while the constructor runs. The format helpers hand
 * back optional texts, shares and a list of facts, and a block is added only when its helper
 * returned something, so an absent figure leaves neither an empty line nor its spacing. The small
 * builders each return a bare widget that the card's column takes in. The share bar is the one
 * piece that paints itself, from the single number it keeps.
 */
#include "ui/analysis/PreReportCard.h"

#include "core/analysis/PreReportFormat.h"
#include "ui/analysis/AnalysisText.h"
#include "ui/design/ChromeFrame.h"
#include "ui/design/Eyebrow.h"
#include "ui/design/Hairline.h"
#include "ui/design/Vitrel.h"

#include <cmath>

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace qv {

namespace {

using namespace Vitrel;

QWidget* header(const PreReport& report)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(7);
    layout->addWidget(new VitrelUI::Eyebrow(QStringLiteral("Already counted")));
    layout->addStretch(1);
    layout->addSpacing(8);
    if (const std::optional<QString> days = PreReportFormat::daysText(report))
        layout->addWidget(AnalysisText::line(*days, Typography::mono(11), Palette::textQuaternary));
    return row;
}

// The bar is given the owner's share alone and paints whatever is left as the other side, while
// the legend prints both numbers. Bar and legend therefore agree only as long as the two shares
// add up to 1.
QWidget* shareRow(const PreReportFormat::Shares& shares, const QString& ownerName, const QString& counterpartyName)
{
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(5);
    layout->addWidget(new PreReportShareBar(shares.owner));
    auto* legend = new QHBoxLayout;
    legend->setContentsMargins(0, 0, 0, 0);
    const QFont font = Typography::label(11.5, QFont::DemiBold);
    legend->addWidget(AnalysisText::line(PreReportFormat::legendText(ownerName, shares.owner), font, Palette::cool));
    legend->addStretch(1);
    legend->addSpacing(10);
    auto* other
        = AnalysisText::line(PreReportFormat::legendText(counterpartyName, shares.other), font, Palette::accent);
    other->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    legend->addWidget(other);
    layout->addLayout(legend);
    return column;
}

QWidget* factLines(const QStringList& facts)
{
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(5);
    for (const QString& fact : facts)
        layout->addWidget(AnalysisText::wrapped(fact, Typography::body(12), Palette::textSecondary));
    return column;
}

} // namespace

PreReportCard::PreReportCard(
    const PreReport& report, const QString& ownerName, const QString& counterpartyName, QWidget* parent)
    : QWidget(parent)
{
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(13, 13, 13, 13);
    column->setSpacing(11);
    column->addWidget(header(report));
    if (const std::optional<QString> count = PreReportFormat::messageCountText(report))
        column->addWidget(AnalysisText::line(*count, Typography::display(20), Palette::textShell));
    if (const std::optional<PreReportFormat::Shares> shares = PreReportFormat::shares(report))
        column->addWidget(shareRow(*shares, ownerName, counterpartyName));
    // The hairline is added in the same branch as the facts, so a card without facts does not end
    // in a line with nothing under it.
    if (const QStringList facts = PreReportFormat::facts(report, ownerName, counterpartyName); !facts.isEmpty()) {
        column->addWidget(new VitrelUI::Hairline);
        column->addWidget(factLines(facts));
    }
    // A note can be present and still empty; an empty label would add a blank line and another 11
    // points of spacing.
    if (report.note && !report.note->isEmpty())
        column->addWidget(AnalysisText::wrapped(*report.note, Typography::body(11), Palette::textQuaternary));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new VitrelUI::CardFrame(content));
}

PreReportShareBar::PreReportShareBar(double ownerShare, QWidget* parent)
    : QWidget(parent)
    , ownerShare_(ownerShare)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(6);
}

// A share of 0.6 in a bar 200 wide gives 120, and 1.2 gives 240, which is cut to 200. The test for
// a finite product comes before the cut, so an infinite share gives 0 rather than a full bar.
double PreReportShareBar::ownerWidth(double ownerShare, double width)
{
    const double product = ownerShare * width;
    if (!std::isfinite(product) || product < 0)
        return 0;
    return std::min(product, width);
}

void PreReportShareBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF bar(rect());
    QPainterPath capsule;
    capsule.addRoundedRect(bar, bar.height() / 2, bar.height() / 2);
    // Both parts are plain rectangles; the clip rounds the outer ends and leaves the edges at the
    // gap straight.
    p.setClipPath(capsule);
    const double owner = ownerWidth(ownerShare_, bar.width());
    p.fillRect(QRectF(0, 0, owner, bar.height()), Palette::cool);
    // Two points part the sides; with no owner part the other side starts at the edge.
    const double otherStart = owner > 0 ? owner + 2 : 0;
    // At 120 wide and a share of 0.5 the owner takes 60, and the other side starts at 62 and is 58
    // wide. At a share of 1 the start would be 122, past the edge, so the width is held at 0.
    p.fillRect(QRectF(otherStart, 0, std::max(0.0, bar.width() - otherStart), bar.height()), Palette::accent);
}

} // namespace qv
