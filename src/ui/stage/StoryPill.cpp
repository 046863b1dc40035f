#include "ui/stage/StoryPill.h"

#include "core/stage/StageText.h"
#include "ui/design/SystemLabel.h"
#include "ui/design/Vitrel.h"

#include <QBoxLayout>
#include <QPainter>

namespace qv {

StoryPill::StoryPill(const QString& text, QWidget* parent)
    : QWidget(parent)
    , text_(text)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 5, 8, 5);
    // At its full width when there is room; narrower than the column, it shrinks and then is cut.
    row->addWidget(new VitrelUI::SystemLabel(
        StageText::shown(text, StageText::labelLength), Vitrel::Palette::textSecondary, Vitrel::Typography::labelSm));
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

void StoryPill::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const double x = layoutDirection() == Qt::RightToLeft ? width() - 1 : 0;
    p.fillRect(QRectF(x, 0, 1, height()), Vitrel::Palette::strokeStrong);
}

} // namespace qv
