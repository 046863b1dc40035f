/*
 * Stacks a heading, a row with the value and its suffix, and an optional detail, then draws only
 * the border itself. The child lines paint the text. The value is kept in its own label and read
 * back from there, while the title is stored because the heading shows it in capitals.
 */
#include "ui/exhibits/FigureCell.h"

#include "ui/design/Vitrel.h"
#include "ui/design/VitrelPaint.h"
#include "ui/exhibits/ExhibitBlocks.h"

#include <QPainter>

namespace qv {

FigureCell::FigureCell(const QString& title, const QString& value, const std::optional<QString>& suffix,
    const std::optional<QString>& detail, const QColor& tint, QWidget* parent)
    : QWidget(parent)
    , title_(title)
{
    using namespace ExhibitBlocks;
    auto* stack = column(this, 5);
    stack->setContentsMargins(12, 12, 12, 12);
    auto* heading = line(title.toUpper(), Vitrel::Typography::tracked(Vitrel::Typography::mono(9.5), 1),
        Vitrel::Palette::textTertiary, this);
    heading->setMinimumScale(0.7);
    stack->addWidget(heading);
    auto* figure = new QWidget(this);
    auto* figureRow = row(figure, 5);
    value_ = line(value, Vitrel::Typography::figure(22, QFont::DemiBold), tint, figure);
    value_->setMinimumScale(0.6);
    value_->setObjectName(QStringLiteral("value"));
    // Value and suffix share the bottom edge of the row although their fonts differ in size.
    figureRow->addWidget(value_, 0, Qt::AlignBottom);
    if (suffix) {
        auto* small = line(*suffix, Vitrel::Typography::body(12), Vitrel::Palette::textTertiary, figure);
        small->setObjectName(QStringLiteral("suffix"));
        small->setFixed(true);
        // Close to the value's baseline: the smaller line sits at the bottom of the row.
        figureRow->addWidget(small, 0, Qt::AlignBottom);
    }
    // Takes the spare width, so the value and suffix stay together at the left.
    figureRow->addStretch(1);
    stack->addWidget(figure);
    if (detail) {
        auto* text = wrapped(*detail, Vitrel::Typography::body(11.5), Vitrel::Palette::textTertiary, 0, this);
        text->setObjectName(QStringLiteral("detail"));
        stack->addWidget(text);
    }
    // Takes the spare height when a cell is made taller than its content, which keeps the text at
    // the top.
    stack->addStretch(1);
    setMinimumHeight(72);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Reads as one phrase, for example "Signals tracked: 12 of 40", with the title in its original
    // case.
    setAccessibleName(title + QStringLiteral(": ") + value + (suffix ? QLatin1Char(' ') + *suffix : QString()));
}

QString FigureCell::value() const
{
    return value_->text();
}

void FigureCell::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    VitrelPaint::fillAndStrokeInside(p, QRectF(rect()), Vitrel::Radius::tick, Qt::transparent, Vitrel::Palette::stroke);
}

} // namespace qv
