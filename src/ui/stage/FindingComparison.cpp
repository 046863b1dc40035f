/*
 * Stacks a label over a row of two equal sides with a thin divider between them. Both sides come
 * from the same builder, which asks the two colour functions for the bar and the label, so what
 * sets the sides apart is their data alone. The same strip widget serves as a side's bar and as
 * the divider. The widgets are filled once, at construction; the stored copy is there for callers
 * to read.
 */
#include "ui/stage/FindingComparison.h"

#include "core/stage/StageText.h"
#include "ui/design/Figure.h"
#include "ui/design/SystemLabel.h"
#include "ui/design/Vitrel.h"
#include "ui/design/WrappedText.h"

#include <QBoxLayout>
#include <QPainter>

namespace qv {

namespace {

// A filled vertical strip of a fixed width, as tall as its row.
class Strip : public QWidget
{
public:
    Strip(double width, const QColor& color)
        : color_(color)
    {
        // The width is cut to whole points, so anything below 1 would leave nothing to see.
        setFixedWidth(int(width));
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
        setObjectName(QStringLiteral("bar"));
    }
    QColor color() const { return color_; }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), color_); }

private:
    QColor color_;
};

} // namespace

// isYou has three states; unset is handled first, so the dereference below always finds a value.
QColor FindingComparison::barColor(const FindingFrame::Comparison::Side& side)
{
    if (!side.isYou)
        return Vitrel::Palette::strokeStrong;
    return *side.isYou ? Vitrel::Palette::you : Vitrel::Palette::them;
}

// Matches the bar for either person; a neutral side takes a text colour here instead of a stroke
// colour.
QColor FindingComparison::labelColor(const FindingFrame::Comparison::Side& side)
{
    if (!side.isYou)
        return Vitrel::Palette::textTertiary;
    return *side.isYou ? Vitrel::Palette::you : Vitrel::Palette::them;
}

// The returned box has no parent yet, so the caller must put it in a layout or delete it.
QWidget* FindingComparison::side(const FindingFrame::Comparison::Side& side)
{
    auto* box = new QWidget;
    box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    // Added to the outer row, not to the column of texts, so the bar runs beside both the label
    // and the figure.
    row->addWidget(new Strip(2, barColor(side)));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(6);
    auto* label = new VitrelUI::SystemLabel(side.label, labelColor(side));
    label->setObjectName(QStringLiteral("sideLabel"));
    auto* figure = new VitrelUI::Figure(side.value, 44);
    figure->setObjectName(QStringLiteral("sideFigure"));
    texts->addWidget(label);
    texts->addWidget(figure);
    row->addLayout(texts, 1);
    return box;
}

FindingComparison::FindingComparison(const FindingFrame::Comparison& comparison, QWidget* parent)
    : QWidget(parent)
    , comparison_(comparison)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    auto* label = new VitrelUI::WrappedText(
        StageText::shown(comparison.label), Vitrel::Typography::title(19), Vitrel::Palette::textShell);
    label->setObjectName(QStringLiteral("comparisonLabel"));
    column->addWidget(label);
    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    // Equal stretch halves what the fixed middle (24 + 1 + 24 = 49) leaves: in a row 649 wide,
    // each side gets 300 if its contents fit.
    row->addWidget(side(comparison.left), 1);
    row->addSpacing(24);
    row->addWidget(new Strip(1, Vitrel::Palette::stroke));
    row->addSpacing(24);
    row->addWidget(side(comparison.right), 1);
    column->addLayout(row);
}

} // namespace qv
