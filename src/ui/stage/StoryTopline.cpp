/*
 * Stacks the position line over a wrapping row of pills. The static methods decide the texts
 * without any widget: pills() gathers them in order and asks receiptPill() for the count, and the
 * constructor turns each into a StoryPill and puts the band chip last.
 */
#include "ui/stage/StoryTopline.h"

#include "core/reveal/RevealModel.h"
#include "core/stage/StageText.h"
#include "ui/design/BandChip.h"
#include "ui/design/ChipFlowLayout.h"
#include "ui/design/SystemLabel.h"
#include "ui/design/Vitrel.h"
#include "ui/stage/ReceiptList.h"
#include "ui/stage/StoryPill.h"

#include <QBoxLayout>
#include <QRegularExpression>

namespace qv {

QString StoryTopline::capitalised(const QString& text)
{
    // Everything is lowered first, then the first character after a space is raised: "KEY
    // mOMENT-two" becomes "Key Moment-two", since a hyphen does not start a word.
    QString out = text.toLower();
    bool start = true;
    for (QChar& c : out) {
        if (c.isSpace()) {
            start = true;
        } else if (start) {
            c = c.toUpper();
            start = false;
        }
    }
    return out;
}

std::optional<QString> StoryTopline::receiptPill(qsizetype n)
{
    if (n <= 0)
        return std::nullopt;
    return QString::number(n) + (n == 1 ? QStringLiteral(" anchored receipt") : QStringLiteral(" anchored receipts"));
}

QStringList StoryTopline::pills(const CinematicScene& scene)
{
    QStringList out {capitalised(scene.label())};
    // A turning point that is there but empty counts as none.
    if (scene.turningPoint && !scene.turningPoint->isEmpty())
        out << QStringLiteral("Turning point window");
    // The number is the size of ReceiptList's own item list, and a count of 0 adds no pill.
    if (const auto receipts = receiptPill(ReceiptList::items(scene).size()))
        out << *receipts;
    return out;
}

StoryTopline::StoryTopline(const RevealModel& model, const CinematicScene& scene, QWidget* parent)
    : QWidget(parent)
{
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(9);
    auto* position
        = new VitrelUI::SystemLabel(model.positionLabel(), Vitrel::Palette::textTertiary, Vitrel::Typography::labelSm);
    position->setObjectName(QStringLiteral("position"));
    stack->addWidget(position);
    // The pills wrap onto further lines rather than widen the column.
    auto* row = new ChipFlowLayout(nullptr, pillSpacing);
    for (const QString& text : pills(scene))
        row->addWidget(new StoryPill(text));
    // A missing band and an empty one are treated alike, so no blank chip appears.
    if (scene.confidenceBand && !scene.confidenceBand->isEmpty())
        row->addWidget(new VitrelUI::BandChip(StageText::shown(*scene.confidenceBand, StageText::labelLength)));
    // The row was made without a parent; adding it here hands it over, and its pills become
    // children of this widget.
    stack->addLayout(row);
}

} // namespace qv
