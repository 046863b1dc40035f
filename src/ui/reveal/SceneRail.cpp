#include "ui/reveal/SceneRail.h"

#include "core/reveal/RevealModel.h"
#include "core/stage/CinematicCopy.h"
#include "ui/design/Vitrel.h"
#include "ui/design/VitrelPaint.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

namespace qv {

SceneRail::SceneRail(RevealModel& model, QWidget* parent)
    : QWidget(parent)
    , model_(&model)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(int(markHeight + 2 * markPadding));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    for (auto signal : {&RevealModel::indexChanged, &RevealModel::reportChanged})
        connect(&model, signal, this, qOverload<>(&QWidget::update));
}

QList<QRectF> SceneRail::markStrips(double width, int count)
{
    QList<QRectF> strips;
    if (count <= 0)
        return strips;
    const double each = std::max(0.0, (width - markSpacing * (count - 1)) / count);
    for (int i = 0; i < count; ++i)
        strips.append(QRectF(i * (each + markSpacing), 0, each, markHeight + 2 * markPadding));
    return strips;
}

QColor SceneRail::markColor(int mark, int current)
{
    if (mark == current)
        return Vitrel::Palette::cool;
    if (mark < current)
        return withOpacity(Vitrel::Palette::cool, 0.45);
    return Vitrel::Palette::trackInactive;
}

QString SceneRail::helpText(int mark, const CinematicScene& scene)
{
    return QStringLiteral("Insight %1: ").arg(mark + 1) + CinematicCopy::display(scene.headline);
}

QString SceneRail::accessibleNameOf(int mark)
{
    return QStringLiteral("Insight %1").arg(mark + 1);
}

int SceneRail::markAt(double x) const
{
    if (!model_)
        return -1;
    const QList<QRectF> strips = markStrips(width(), int(model_->scenes().size()));
    for (int i = 0; i < strips.size(); ++i) {
        // The gaps between marks belong to the nearer mark, so no click falls through.
        const double left = i == 0 ? 0 : strips[i].left() - markSpacing / 2;
        const double right = i == strips.size() - 1 ? width() : strips[i].right() + markSpacing / 2;
        if (x >= left && x < right)
            return i;
    }
    return -1;
}

QSize SceneRail::sizeHint() const
{
    return QSize(200, int(markHeight + 2 * markPadding));
}

QSize SceneRail::minimumSizeHint() const
{
    return QSize(40, int(markHeight + 2 * markPadding));
}

void SceneRail::paintEvent(QPaintEvent*)
{
    if (!model_)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QList<QRectF> strips = markStrips(width(), int(model_->scenes().size()));
    for (int i = 0; i < strips.size(); ++i) {
        const QRectF mark(strips[i].left(), markPadding, strips[i].width(), markHeight);
        p.fillPath(VitrelPaint::roundedRect(mark, 999), markColor(i, model_->index()));
    }
}

void SceneRail::mousePressEvent(QMouseEvent* event)
{
    const int mark = markAt(event->position().x());
    if (mark < 0 || !model_ || event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    model_->jump(mark);
}

bool SceneRail::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip && model_) {
        auto* help = static_cast<QHelpEvent*>(event);
        const int mark = markAt(help->pos().x());
        if (mark >= 0 && mark < model_->scenes().size())
            QToolTip::showText(help->globalPos(), helpText(mark, model_->scenes().at(mark)), this);
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

} // namespace qv
