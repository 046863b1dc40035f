// The design's symbols: every name the painter draws, at the sizes the views use, each over its name;
// and the buttons that carry the newest ones (the deep analysis's run and Copy buttons, the exhibits'
// evidence buttons).

#include "Gallery.h"

#include "ui/design/PrimaryButton.h"
#include "ui/design/RowButton.h"
#include "ui/design/Vitrel.h"
#include "ui/design/VitrelPaint.h"

#include <cmath>

#include <QBoxLayout>
#include <QPainter>

namespace qv::gallery {

namespace {

// A grid of every symbol: at 9, 12 and 16 points in the primary text colour, then at 28 in the accent,
// with its name under it.
class SymbolSheet : public QWidget
{
public:
    // The cell sizes set the sheet's fixed size, the painting and the width listed for the sample;
    // the offsets in paintEvent are fixed numbers that assume a cell of 190 by 70.
    static constexpr int columns = 4;
    static constexpr double cellWidth = 190;
    static constexpr double cellHeight = 70;

    SymbolSheet()
    {
        // Divided as doubles and rounded up so that a last row that is only partly filled counts:
        // ten names need three rows, where whole-number division would give two.
        const int rows = int(std::ceil(double(VitrelPaint::symbolNames().size()) / columns));
        setFixedSize(int(columns * cellWidth), int(rows * cellHeight));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        using namespace Vitrel;
        QPainter p(this);
        p.fillRect(rect(), Palette::background);
        const QStringList names = VitrelPaint::symbolNames();
        for (qsizetype i = 0; i < names.size(); ++i) {
            // The row is divided as whole numbers before it becomes a double. Symbol 6 goes to
            // column 2, row 1, with its corner at 380, 70.
            const QRectF cell((i % columns) * cellWidth, double(i / columns) * cellHeight, cellWidth, cellHeight);
            p.setPen(Palette::hairline);
            // Moved in by half a pixel so that a line one pixel wide covers whole pixels and the
            // right and bottom edges stay inside the cell.
            p.drawRect(cell.adjusted(0.5, 0.5, -0.5, -0.5));
            double x = cell.left() + 12;
            const double baseline = cell.top() + 40;
            for (const double size : {9.0, 12.0, 16.0}) {
                // Taking the size off the baseline lines the symbols up by their lower edges. They
                // start 12, 33 and 57 from the cell's left, which leaves 85 for the large one.
                VitrelPaint::symbol(p, names[i], QRectF(x, baseline - size, size, size), Palette::textPrimary, 1.6);
                x += size + 12;
            }
            VitrelPaint::symbol(p, names[i], QRectF(x, baseline - 28, 28, 28), Palette::accent, 2.2);
            p.setFont(Typography::mono(9.5));
            // Set again for each name, since the pen was last given the frame's hairline colour.
            p.setPen(Palette::textTertiary);
            p.drawText(QRectF(cell.left() + 8, cell.top() + 46, cell.width() - 16, 18),
                Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, names[i]);
        }
    }
};

QWidget* buttons()
{
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    auto* run = new VitrelUI::PrimaryButton(QStringLiteral("Run the deep analysis"), QStringLiteral("sparkles"));
    // Without a limit the column would be free to stretch the button across the full width.
    run->setMaximumWidth(340);
    column->addWidget(run);
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    row->addWidget(new VitrelUI::RowButton(
        QStringLiteral("Run it again"), VitrelUI::RowButton::Kind::Quiet, QStringLiteral("arrow.clockwise")));
    row->addWidget(new VitrelUI::RowButton(
        QStringLiteral("Copy"), VitrelUI::RowButton::Kind::Quiet, QStringLiteral("doc.on.doc")));
    // Takes up the spare width, so the buttons stay together at the left.
    row->addStretch(1);
    // The row was made without a parent; adding it here hands it and its buttons to the box.
    column->addLayout(row);
    auto* evidence = new QHBoxLayout;
    evidence->setSpacing(10);
    evidence->addWidget(new VitrelUI::RowButton(
        QStringLiteral("Open evidence"), VitrelUI::RowButton::Kind::Quiet, QStringLiteral("quote.opening")));
    evidence->addWidget(new VitrelUI::RowButton(QStringLiteral("Inspect the episodes behind this comparison"),
        VitrelUI::RowButton::Kind::Quiet, QStringLiteral("quote.opening")));
    evidence->addWidget(new VitrelUI::RowButton(
        QStringLiteral("Explore the evidence"), VitrelUI::RowButton::Kind::Lead, QStringLiteral("quote.opening")));
    evidence->addStretch(1);
    column->addLayout(evidence);
    return box;
}

std::vector<Sample> symbolSamples()
{
    return {
        {QStringLiteral("symbols-sheet"), [] { return new SymbolSheet; },
            int(SymbolSheet::columns * SymbolSheet::cellWidth)},
        {QStringLiteral("symbols-buttons"), [] { return buttons(); }, 700},
    };
}

const GalleryPages pages(&symbolSamples);

} // namespace

} // namespace qv::gallery
