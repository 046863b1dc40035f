/*
 * Builds a fixed card from an extraction notice: NoticeText supplies the wording, NoticeCardFrame
 * holds it, and the notice itself is read only during construction.
 */
#include "ui/analysis/ExtractionNoticeCard.h"

#include "core/analysis/NoticeText.h"
#include "ui/analysis/NoticeCardFrame.h"
#include "ui/design/Vitrel.h"

#include <QVBoxLayout>

namespace qv {

using namespace Vitrel;

ExtractionNoticeCard::ExtractionNoticeCard(const ExtractionNotice& notice, QWidget* parent)
    : QWidget(parent)
{
    auto* frame = new NoticeCardFrame(QStringLiteral("\u2315"), NoticeText::extractionTitle(notice));
    frame->addLine(NoticeText::extractionMessage(notice), 12.5, Palette::readingCopy);
    frame->addLine(NoticeText::extractionAdvice, 11.5, Palette::textQuaternary);
    auto* layout = new QVBoxLayout(this);
    // No margins here, so the card is exactly as large as its frame.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(frame);
}

} // namespace qv
