/*
 * Builds the card from top to bottom in one pass: header, main figure or comparison, insight, date
 * rule and footer, then wraps them in a plate and fixes the width. Optional rows are left out
 * entirely, so they cost no row spacing. A last step gathers the same content in the same order
 * into one accessible name, so a row added to the card needs its counterpart there.
 */
#include "ui/stage/FindingExhibit.h"

#include "core/stage/StageText.h"
#include "ui/design/ChromeFrame.h"
#include "ui/design/DateRangeRule.h"
#include "ui/design/Figure.h"
#include "ui/design/Hairline.h"
#include "ui/design/SystemLabel.h"
#include "ui/design/Vitrel.h"
#include "ui/design/WrappedText.h"
#include "ui/stage/ClampedText.h"
#include "ui/stage/FindingComparison.h"

#include <algorithm>

#include <QBoxLayout>

namespace qv {

// An offer of 280 gives 320, and an offer of 500 stays 500.
double FindingExhibit::cardWidth(double offered)
{
    return std::max(offered, narrowest);
}

QString FindingExhibit::footerText(const QStringList& footer)
{
    return footer.join(footerSeparator).toUpper();
}

// The factor comes to about 3.45 times the label tracking.
double FindingExhibit::footerTracking()
{
    return Vitrel::Typography::labelTracking * 9.5 / 11 * 4;
}

FindingExhibit::FindingExhibit(const FindingFrame& frame, double width, QWidget* parent)
    : QWidget(parent)
    , frame_(frame)
{
    auto* content = new QWidget;
    auto* stack = new QVBoxLayout(content);
    stack->setContentsMargins(int(padding), int(padding), int(padding), int(padding));
    stack->setSpacing(int(rowSpacing));

    auto* header = new QHBoxLayout;
    header->setSpacing(0);
    header->addWidget(new VitrelUI::SystemLabel(headerLabel), 0, Qt::AlignBottom);
    header->addSpacing(12);
    header->addStretch(1);
    auto* role
        = new VitrelUI::SystemLabel(StageText::shown(frame.roleLabel, StageText::labelLength), Vitrel::Palette::accent);
    role->setObjectName(QStringLiteral("roleLabel"));
    header->addWidget(role, 0, Qt::AlignBottom);
    stack->addLayout(header);
    stack->addWidget(new VitrelUI::Hairline);

    // The comparison takes the place of the hero figure and its label; a card never shows both.
    if (frame.comparison) {
        stack->addWidget(new FindingComparison(*frame.comparison));
    } else {
        auto* measure = new QVBoxLayout;
        measure->setSpacing(8);
        auto* hero = new VitrelUI::Figure(frame.heroValue, 62);
        hero->setObjectName(QStringLiteral("heroValue"));
        auto* heroLabel = new VitrelUI::WrappedText(
            StageText::shown(frame.heroLabel), Vitrel::Typography::body(15), Vitrel::Palette::textSecondary);
        heroLabel->setObjectName(QStringLiteral("heroLabel"));
        measure->addWidget(hero);
        measure->addWidget(heroLabel);
        stack->addLayout(measure);
    }

    if (!frame.insight.isEmpty()) {
        auto* insight = new VitrelUI::WrappedText(
            StageText::shown(frame.insight), Vitrel::Typography::serif(20), Vitrel::Palette::readingCopy, 5);
        insight->setObjectName(QStringLiteral("insight"));
        stack->addWidget(insight);
    }

    // Kept as a member because its accessible name is read further down and callers reach it
    // through dateRule().
    dateRule_ = new VitrelUI::DateRangeRule(frame.startLabel, frame.endLabel);
    stack->addWidget(dateRule_);

    // Without this test an empty footer widget would still add a 22-point gap under the dates.
    if (!frame.footer.isEmpty()) {
        QStringList pieces;
        for (const QString& entry : frame.footer)
            pieces << StageText::shown(entry, StageText::labelLength).toUpper();
        // On as many lines as it needs, each entry whole where it fits a line.
        auto* footer = new ClampedText(pieces, footerSeparator,
            Vitrel::Typography::tracked(Vitrel::Typography::mono(9.5), footerTracking()),
            Vitrel::Palette::textQuaternary);
        footer->setObjectName(QStringLiteral("footer"));
        stack->addWidget(footer);
    }

    auto* plate = new VitrelUI::PlateFrame(content, withOpacity(Vitrel::Palette::shell, 0.72));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(plate);
    // The fraction is dropped, so 500.7 becomes 500; the lower bound is a whole number and
    // survives the cut.
    setFixedWidth(int(cardWidth(width)));

    // Built from the frame's own strings, not from the versions passed through StageText::shown or
    // upper-cased for display. The branches must follow the ones above, so that what is spoken
    // matches what is drawn.
    QStringList spoken {headerLabel, frame.roleLabel};
    if (frame.comparison)
        spoken << frame.comparison->label << frame.comparison->left.label << frame.comparison->left.value
               << frame.comparison->right.label << frame.comparison->right.value;
    else
        spoken << frame.heroValue << frame.heroLabel;
    if (!frame.insight.isEmpty())
        spoken << frame.insight;
    // Taken from the rule itself, so the dates are worded in one place; the rule must exist by
    // now.
    spoken << dateRule_->accessibleName();
    // Commas keep the entries together as one part, while the parts themselves are joined by full
    // stops.
    if (!frame.footer.isEmpty())
        spoken << frame.footer.join(QStringLiteral(", "));
    setAccessibleName(spoken.join(QStringLiteral(". ")));
}

} // namespace qv
