/*
 * Assembles a plate for one measured quantity from finished texts, leaving out each optional part
 * that has no value. The constructor stacks heading, value row, note and confidence footer in a
 * body widget and hands that to the base plate last. Two small private widgets paint the change
 * and the confidence mark; the change takes its symbol and colour from the plate's static
 * functions, so the two stay in step for a direction.
 */
#include "ui/design/MetricPlate.h"

#include "ui/design/Figure.h"
#include "ui/design/Hairline.h"
#include "ui/design/Mono.h"
#include "ui/design/SystemLabel.h"
#include "ui/design/VitrelPaint.h"
#include "ui/design/WrappedText.h"

#include <cmath>

#include <QBoxLayout>
#include <QFontMetricsF>
#include <QPainter>

namespace qv::VitrelUI {

namespace {

// The change beside the value: a small symbol and the delta, both in the direction's colour.
class Delta : public QWidget
{
public:
    Delta(const QString& text, MetricPlate::Direction direction)
        : text_(text)
        , direction_(direction)
        , font_(Vitrel::Typography::figure(Vitrel::Typography::proseSm, QFont::Normal))
    {
        // Object names such as this one let the optional parts be found among the plate's
        // children.
        setObjectName(QStringLiteral("delta"));
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override
    {
        const QFontMetricsF m(font_);
        // A 9-point symbol, a 4-point gap and the text, rounded up with a point to spare: an
        // advance of 30.4 gives 44 + 1 = 45. The painting below uses the same 9 and 13, so change
        // them together.
        return QSize(int(std::ceil(9 + 4 + m.horizontalAdvance(text_))) + 1, int(std::ceil(m.height())));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const QColor color = MetricPlate::color(direction_);
        // Centres the symbol vertically: in a height of 17 it starts at (17 - 9) / 2 = 4.
        VitrelPaint::symbol(p, MetricPlate::symbol(direction_), QRectF(0, (height() - 9) / 2.0, 9, 9), color, 1.8);
        p.setFont(font_);
        p.setPen(color);
        p.drawText(QRectF(13, 0, width() - 13, height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text_);
    }

private:
    QString text_;
    MetricPlate::Direction direction_;
    QFont font_;
};

// The small confidence diamond: a 5-point square turned by 45 degrees.
class Diamond : public QWidget
{
public:
    // A 5-point square turned by 45 degrees is about 7.07 points across, so 8 points hold it with
    // a little room for smoothed edges.
    Diamond() { setFixedSize(8, 8); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The origin moves to the middle of the widget first, so that the rotation turns the
        // square about its own centre.
        p.translate(4, 4);
        p.rotate(45);
        const double s = Vitrel::Metrics::signalTick;
        p.fillRect(QRectF(-s / 2, -s / 2, s, s), Vitrel::Palette::cool);
    }
};

} // namespace

QString MetricPlate::symbol(Direction direction)
{
    switch (direction) {
    case Direction::Up:
        return QStringLiteral("arrow.up");
    case Direction::Down:
        return QStringLiteral("arrow.down");
    case Direction::Flat:
        break;
    }
    // Flat leaves the switch and lands here, as would a direction added without a case of its own.
    return QStringLiteral("minus");
}

QColor MetricPlate::color(Direction direction)
{
    switch (direction) {
    case Direction::Up:
        return Vitrel::Palette::positive;
    case Direction::Down:
        return Vitrel::Palette::caution;
    case Direction::Flat:
        break;
    }
    // Flat takes the neutral text colour, again by falling out of the switch.
    return Vitrel::Palette::textTertiary;
}

MetricPlate::MetricPlate(const Content& content, QWidget* parent)
    : Plate(nullptr, Vitrel::Palette::surface, false, std::nullopt, 16, parent)
    , content_(content)
{
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    auto* head = new QHBoxLayout;
    head->setSpacing(8);
    if (content.index) {
        auto* index = new Mono(*content.index, Vitrel::Typography::labelSize, 0, Vitrel::Palette::accent);
        index->setObjectName(QStringLiteral("index"));
        index->setFixed(true);
        head->addWidget(index);
    }
    // The stretch gives the name all the width the index leaves.
    head->addWidget(new SystemLabel(content.name), 1);
    column->addLayout(head);

    auto* valueRow = new QHBoxLayout;
    valueRow->setSpacing(7);
    auto* figure = new Figure(content.value, 27);
    figure->setObjectName(QStringLiteral("value"));
    valueRow->addWidget(figure, 0, Qt::AlignBaseline);
    if (content.unit) {
        auto* unit = new SystemLabel(*content.unit, Vitrel::Palette::textTertiary, Vitrel::Typography::labelSm);
        unit->setObjectName(QStringLiteral("unit"));
        valueRow->addWidget(unit, 0, Qt::AlignBottom);
    }
    if (content.delta)
        valueRow->addWidget(new Delta(*content.delta, content.direction), 0, Qt::AlignBottom);
    // Takes up the spare width so that value, unit and change stay together at the left.
    valueRow->addStretch(1);
    column->addLayout(valueRow);

    if (content.note) {
        auto* note = new WrappedText(
            *content.note, Vitrel::Typography::body(Vitrel::Typography::proseSm), Vitrel::Palette::textSecondary, 2);
        note->setObjectName(QStringLiteral("note"));
        column->addWidget(note);
    }
    if (content.confidence) {
        auto* footer = new QVBoxLayout;
        footer->setSpacing(9);
        // The hairline belongs to the footer, so a plate without a confidence text has no line
        // either.
        footer->addWidget(new Hairline);
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        row->addWidget(new Diamond);
        auto* confidence
            = new SystemLabel(*content.confidence, Vitrel::Palette::textTertiary, Vitrel::Typography::labelSm);
        confidence->setObjectName(QStringLiteral("confidence"));
        row->addWidget(confidence, 1);
        footer->addLayout(row);
        column->addLayout(footer);
    }
    setContent(body);
}

} // namespace qv::VitrelUI
