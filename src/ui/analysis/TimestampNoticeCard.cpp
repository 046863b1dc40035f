/*
 * Builds the whole notice once, in the constructor, as lines in a framed card that grow smaller
 * and quieter from the headline down; the same notice and report also give the accessible name.
 */
#include "ui/analysis/TimestampNoticeCard.h"

#include "core/analysis/NoticeText.h"
#include "ui/analysis/NoticeCardFrame.h"
#include "ui/design/Vitrel.h"

#include <QVBoxLayout>

namespace qv {

using namespace Vitrel;

TimestampNoticeCard::TimestampNoticeCard(
    const TimestampNotice& notice, const std::optional<ParseQualityReport>& quality, QWidget* parent)
    : QWidget(parent)
{
    auto* frame = new NoticeCardFrame(QStringLiteral("\u25F7"), NoticeText::timestampTitle);
    frame->addLine(NoticeText::timestampHeadline(notice, quality), 12.5, Palette::readingCopy);
    // This line appears only when the notice yields one; the two after it are added in either
    // case.
    if (const std::optional<QString> unavailable = NoticeText::unavailableLine(notice))
        frame->addLine(*unavailable, 12, Palette::textTertiary);
    frame->addLine(NoticeText::timestampStillRuns, 11.5, Palette::textQuaternary);
    frame->addLine(NoticeText::timestampReExport, 11.5, Palette::textQuaternary);
    setAccessibleName(NoticeText::timestampAccessibleText(notice, quality));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(frame);
}

} // namespace qv
