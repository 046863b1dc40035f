/*
 * Turns one SceneMeasurement into a column of figures, bars and sentences between two hairlines.
 * The static helpers do the wording and number formatting, and the constructor places their
 * results from top to bottom, leaving out a part when its value is missing. shows() comes first:
 * without a positive total the widget hides and stays empty. Whether the reading is exact matters
 * twice, in the mark before each person's figure and in the caveat at the end.
 */
#include "ui/stage/SceneReadout.h"

#include "core/stage/StageNumbers.h"
#include "core/stage/StageText.h"
#include "ui/design/Figure.h"
#include "ui/design/SplitBar.h"
#include "ui/design/SystemLabel.h"
#include "ui/design/TextLine.h"
#include "ui/design/Vitrel.h"
#include "ui/design/WrappedText.h"
#include "ui/stage/AdaptiveGrid.h"
#include "ui/stage/RuledBlock.h"
#include "ui/stage/VolumeStrip.h"

#include <cmath>

#include <QBoxLayout>

namespace qv {

namespace {

// Shared by the short single-line texts below, so that they all pass through StageText::shown with
// the label length before they reach a widget.
QWidget* textLine(const QString& text, const QFont& font, const QColor& color)
{
    auto* line = new VitrelUI::TextLine(StageText::shown(text, StageText::labelLength));
    line->setTextFont(font);
    line->setColor(color);
    return line;
}

// Builds one person's column. The trailing flag decides both the side the lines align to and the
// object names, so true has to go with "Them" and false with "You". Without a share, the figure
// stands alone.
QWidget* side(const QString& who, const QString& figure, std::optional<double> share, const QColor& tint, bool trailing)
{
    auto* box = new QWidget;
    auto* stack = new QVBoxLayout(box);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(4);
    const Qt::Alignment align = trailing ? Qt::AlignRight : Qt::AlignLeft;
    auto* label = new VitrelUI::SystemLabel(who, tint, 10, true);
    stack->addWidget(label, 0, align);
    auto* number = new VitrelUI::Figure(figure, 24);
    number->setObjectName(trailing ? QStringLiteral("themFigure") : QStringLiteral("youFigure"));
    stack->addWidget(number, 0, align);
    if (share) {
        auto* line
            = textLine(SceneReadout::shareLine(*share), Vitrel::Typography::body(11.5), Vitrel::Palette::textTertiary);
        line->setObjectName(trailing ? QStringLiteral("themShare") : QStringLiteral("youShare"));
        stack->addWidget(line, 0, align);
    }
    return box;
}

QWidget* fact(const SceneReadout::Fact& f)
{
    auto* cell = new QWidget;
    auto* stack = new QVBoxLayout(cell);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(3);
    stack->addWidget(new VitrelUI::SystemLabel(f.title, Vitrel::Palette::textTertiary, 10));
    stack->addWidget(textLine(f.value, Vitrel::Typography::label(13.5, QFont::Bold), Vitrel::Palette::textShell));
    if (f.detail)
        stack->addWidget(textLine(*f.detail, Vitrel::Typography::body(11.5), Vitrel::Palette::textTertiary));
    // Takes up spare height below the text, so a cell without a detail line keeps its title level
    // with those of taller neighbours in the same row.
    stack->addStretch(1);
    return cell;
}

} // namespace

bool SceneReadout::shows(const SceneMeasurement& m)
{
    // A missing total and a total of 0 both mean nothing to show, and so does NaN, since it does
    // not compare greater than 0.
    const std::optional<double> total = m.totalCount();
    return total && *total > 0;
}

QString SceneReadout::count(std::optional<double> value)
{
    if (!value)
        return QStringLiteral("\u2014");
    return barCount(*value);
}

QString SceneReadout::barCount(double value)
{
    // The short form starts at exactly 10,000: 9,999 still goes through StageNumbers::count, while
    // 12,000 is divided to 12 and becomes "12k". When plainWhole gives no text for the divided
    // value, the dash stands in.
    if (value >= 10000) {
        const std::optional<QString> thousands = StageNumbers::plainWhole(value / 1000);
        return thousands ? *thousands + QLatin1Char('k') : QStringLiteral("\u2014");
    }
    return StageNumbers::count(value);
}

QString SceneReadout::figure(std::optional<double> value, bool exact)
{
    return (exact ? QString() : QStringLiteral("~")) + count(value);
}

QString SceneReadout::shareLine(double share)
{
    return StageNumbers::plainWhole(share).value_or(QStringLiteral("\u2014")) + QStringLiteral("% of this window");
}

std::optional<QString> SceneReadout::shiftSentence(const SceneMeasurement& m)
{
    // The shift is signed: above 0 means a larger share in this window than in the whole thread.
    // The size and the direction are worded separately, so -4 reads as "4 points less".
    const std::optional<double> shift = m.shiftPct();
    // The test is written as "not at least 3" rather than "less than 3" so that NaN is turned away
    // too. It looks at the value before formatting, so 2.9 gives no sentence even though it is
    // close to 3. A "full" window is left out because it would be compared with itself.
    if (!shift || !(std::abs(*shift) >= 3) || m.windowRole() == QStringLiteral("full"))
        return std::nullopt;
    const std::optional<QString> points = StageNumbers::plainWhole(std::abs(*shift));
    if (!points)
        return std::nullopt;
    return QStringLiteral("You are carrying ") + *points
        + (*shift > 0 ? QStringLiteral(" points more of this window than of the whole thread.")
                      : QStringLiteral(" points less of this window than of the whole thread."));
}

QList<SceneReadout::Fact> SceneReadout::facts(const SceneMeasurement& m)
{
    QList<Fact> out;
    // Passes a missing count on as no detail at all, so the cell drops that line instead of
    // reading "— messages", which count() alone would lead to.
    const auto messages = [](std::optional<double> n) -> std::optional<QString> {
        if (!n)
            return std::nullopt;
        return count(n) + QStringLiteral(" messages");
    };
    if (const auto peak = m.peakLabel())
        out << Fact {QStringLiteral("Loudest"), *peak, messages(m.peakCount())};
    if (const auto low = m.lowLabel())
        out << Fact {QStringLiteral("Quietest"), *low, messages(m.lowCount())};
    if (const auto critical = m.critical()) {
        // This wording covers a direction other than the two tested below, so a break always has a
        // detail line.
        QString detail = QStringLiteral("The thread reorganised here");
        if (critical->direction == QStringLiteral("decline"))
            detail = QStringLiteral("The thread got harder here");
        else if (critical->direction == QStringLiteral("recovery"))
            detail = QStringLiteral("The thread recovered here");
        out << Fact {critical->inside ? QStringLiteral("Break, in window") : QStringLiteral("Measured break"),
            critical->label, detail};
    }
    return out;
}

SceneReadout::SceneReadout(const SceneMeasurement& m, QWidget* parent)
    : QWidget(parent)
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    if (!shows(m)) {
        setVisible(false);
        return;
    }
    auto* content = new QWidget;
    auto* stack = new QVBoxLayout(content);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(14);

    auto* header = new QHBoxLayout;
    header->setSpacing(0);
    header->addWidget(new VitrelUI::SystemLabel(m.roleLabel().value_or(QStringLiteral("Analysis window")),
                          Vitrel::Palette::textTertiary, Vitrel::Typography::labelSm),
        0, Qt::AlignBottom);
    // The fixed 10 is the least gap between the two labels, and the stretch after it takes the
    // remaining width, which pushes the window label to the far edge.
    header->addSpacing(10);
    header->addStretch(1);
    if (const auto window = m.windowLabel()) {
        auto* label = textLine(*window, Vitrel::Typography::body(12), Vitrel::Palette::textTertiary);
        label->setObjectName(QStringLiteral("windowLabel"));
        header->addWidget(label, 0, Qt::AlignBottom);
    }
    stack->addLayout(header);

    const std::optional<double> share = m.userSharePct();
    auto* people = new QHBoxLayout;
    people->setSpacing(0);
    people->addWidget(side(QStringLiteral("You"), figure(m.userCount(), m.exact()), share, Vitrel::Palette::you, false),
        0, Qt::AlignTop);
    people->addStretch(1);
    // Their share is worked out from yours rather than read from the measurement: 63 gives 37.
    // When yours is missing, both share lines are left out.
    people->addWidget(side(QStringLiteral("Them"), figure(m.contactCount(), m.exact()),
                          share ? std::optional(100 - *share) : std::nullopt, Vitrel::Palette::them, true),
        0, Qt::AlignTop);
    stack->addLayout(people);

    // The bar needs two real numbers, so one missing count removes it, while the columns above can
    // still show a dash for that person. Passing barCount in gives the bar the same number format
    // as those columns.
    if (m.userCount() && m.contactCount()) {
        auto* bar = new VitrelUI::SplitBar(
            *m.userCount(), *m.contactCount(), QStringLiteral("You"), QStringLiteral("Them"), &SceneReadout::barCount);
        bar->setObjectName(QStringLiteral("splitBar"));
        stack->addWidget(bar);
    }
    // shiftSentence() holds the conditions for this line, so a small or unknown shift adds no
    // widget and no spacing.
    if (const auto sentence = shiftSentence(m)) {
        auto* shift = new VitrelUI::WrappedText(
            StageText::shown(*sentence), Vitrel::Typography::body(12.5), Vitrel::Palette::readingCopy);
        shift->setObjectName(QStringLiteral("shift"));
        stack->addWidget(shift);
    }
    const QList<SceneMeasurement::SeriesEntry> series = m.series();
    if (VolumeStrip::draws(series))
        stack->addWidget(new VolumeStrip(series));

    const QList<Fact> cells = facts(m);
    if (!cells.isEmpty()) {
        auto* grid = new AdaptiveGrid(130, 12, 10);
        grid->setObjectName(QStringLiteral("facts"));
        // The cells keep the order that facts() gives them: loudest, quietest, then the break.
        for (const Fact& f : cells)
            grid->addItem(fact(f));
        stack->addWidget(grid);
    }

    if (const auto h2h = m.headToHead()) {
        auto* row = new QHBoxLayout;
        row->setSpacing(6);
        row->addWidget(new VitrelUI::SystemLabel(h2h->label, Vitrel::Palette::textTertiary, 10), 0, Qt::AlignBottom);
        row->addSpacing(10);
        row->addStretch(1);
        const QFont bold = Vitrel::Typography::label(13, QFont::Bold);
        auto* you = textLine(QStringLiteral("You ") + h2h->you, bold, Vitrel::Palette::you);
        you->setObjectName(QStringLiteral("headToHeadYou"));
        row->addWidget(you, 0, Qt::AlignBottom);
        row->addWidget(textLine(QStringLiteral("vs"), bold, Vitrel::Palette::textQuaternary), 0, Qt::AlignBottom);
        row->addWidget(
            textLine(QStringLiteral("Them ") + h2h->them, bold, Vitrel::Palette::textPrimary), 0, Qt::AlignBottom);
        stack->addLayout(row);
    }
    if (!m.exact()) {
        auto* caveat = new VitrelUI::WrappedText(
            StageText::shown(samplingCaveat), Vitrel::Typography::body(11.5), Vitrel::Palette::textQuaternary);
        caveat->setObjectName(QStringLiteral("caveat"));
        stack->addWidget(caveat);
    }
    // content has no parent until this call; the block's layout adopts it, and outer then adopts
    // the block.
    auto* block = RuledBlock::betweenHairlines(content, 16);
    outer->addWidget(block);
}

} // namespace qv
