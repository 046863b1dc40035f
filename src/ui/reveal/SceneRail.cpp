#include "ui/reveal/SceneRail.h"

#include "core/reveal/RevealModel.h"
#include "core/stage/CinematicCopy.h"
#include "ui/design/FocusMark.h"
#include "ui/design/Tooltip.h"
#include "ui/design/Vitrel.h"
#include "ui/design/VitrelPaint.h"

#include <algorithm>
#include <cmath>

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QToolTip>

namespace qv {

namespace {

// One mark of the rail as assistive technology sees it: a button named "Insight N" whose
// description is the scene's headline, and whose press jumps to that scene.
class MarkAccessible : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    MarkAccessible(SceneRail* rail, int mark)
        : m_rail(rail)
        , m_mark(mark)
    {
    }

    bool isValid() const override { return m_rail && m_mark < m_rail->markCount(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_rail ? m_rail->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(m_rail); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    QAccessible::Role role() const override { return QAccessible::Button; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.invisible = !m_rail || !m_rail->isVisible();
        state.checkable = true;
        state.checked = m_rail && m_rail->currentMark() == m_mark;
        return state;
    }
    void setText(QAccessible::Text, const QString&) override { }
    QString text(QAccessible::Text kind) const override
    {
        if (!isValid())
            return {};
        if (kind == QAccessible::Name)
            return SceneRail::accessibleNameOf(m_mark);
        if (kind == QAccessible::Description)
            return m_rail->helpTextOf(m_mark);
        return {};
    }
    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QRect strip = SceneRail::markStrip(m_rail->width(), m_rail->markCount(), m_mark).toAlignedRect();
        return QRect(m_rail->mapToGlobal(strip.topLeft()), strip.size());
    }
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }

    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& name) override
    {
        if (name == pressAction() && isValid())
            m_rail->jumpTo(m_mark);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QPointer<SceneRail> m_rail;
    int m_mark;
};

// The rail as a group of its marks. The marks' interfaces are made on demand and kept until the
// number of scenes changes.
class RailAccessible : public QAccessibleWidget
{
public:
    explicit RailAccessible(SceneRail* rail)
        : QAccessibleWidget(rail, QAccessible::Grouping, QStringLiteral("Insights"))
    {
    }

    ~RailAccessible() override { dropMarks(); }

    int childCount() const override { return rail()->markCount(); }

    QAccessibleInterface* child(int index) const override
    {
        if (index < 0 || index >= childCount())
            return nullptr;
        if (m_madeFor != childCount()) {
            const_cast<RailAccessible*>(this)->dropMarks();
            m_madeFor = childCount();
        }
        if (!m_marks.contains(index)) {
            auto* mark = new MarkAccessible(rail(), index);
            QAccessible::registerAccessibleInterface(mark);
            m_marks.insert(index, QAccessible::uniqueId(mark));
        }
        return QAccessible::accessibleInterface(m_marks.value(index));
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        for (auto it = m_marks.cbegin(); it != m_marks.cend(); ++it)
            if (QAccessible::accessibleInterface(it.value()) == child)
                return it.key();
        return -1;
    }

    QAccessibleInterface* childAt(int x, int y) const override
    {
        const QPoint local = rail()->mapFromGlobal(QPoint(x, y));
        if (!rail()->rect().contains(local))
            return nullptr;
        const int mark = rail()->markAt(local.x());
        return mark >= 0 ? child(mark) : nullptr;
    }

private:
    SceneRail* rail() const { return static_cast<SceneRail*>(widget()); }

    void dropMarks()
    {
        for (QAccessible::Id id : std::as_const(m_marks))
            QAccessible::deleteAccessibleInterface(id);
        m_marks.clear();
    }

    mutable QHash<int, QAccessible::Id> m_marks;
    // The number of scenes the marks were made for.
    mutable int m_madeFor = -1;
};

QAccessibleInterface* railAccessible(const QString& className, QObject* object)
{
    if (className == QLatin1String("qv::SceneRail") && object && object->isWidgetType())
        return new RailAccessible(static_cast<SceneRail*>(object));
    return nullptr;
}

} // namespace

SceneRail::SceneRail(RevealModel& model, QWidget* parent)
    : QWidget(parent)
    , model_(&model)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(int(markHeight + 2 * markPadding));
    setCursor(Qt::PointingHandCursor);
    // Tab stops on the rail (a click leaves the keyboard where it was): the arrows then jump scene by
    // scene (past the first or the last they step the reveal), Home and End to the first and last,
    // Return and Space start the current one over.
    VitrelUI::FocusMark::install(this, Vitrel::Radius::tick);
    setFocusPolicy(Qt::TabFocus);
    static const bool accessible = [] {
        QAccessible::installFactory(railAccessible);
        return true;
    }();
    Q_UNUSED(accessible);
    for (auto signal : {&RevealModel::indexChanged, &RevealModel::reportChanged})
        connect(&model, signal, this, qOverload<>(&QWidget::update));
}

QList<QRectF> SceneRail::markStrips(double width, int count)
{
    QList<QRectF> strips;
    strips.reserve(std::max(0, count));
    for (int i = 0; i < count; ++i)
        strips.append(markStrip(width, count, i));
    return strips;
}

SceneRail::Pitch SceneRail::pitchOf(double width, int count)
{
    if (count <= 0)
        return {};
    const double each = (width - markSpacing * (count - 1)) / count;
    // Marks that the spacing would squeeze below a pixel share the width without gaps instead, so
    // that every scene keeps a place on the rail however many there are.
    if (each < 1)
        return {std::max(0.0, width / count), 0};
    return {each + markSpacing, markSpacing};
}

QRectF SceneRail::markStrip(double width, int count, int mark)
{
    const Pitch pitch = pitchOf(width, count);
    return QRectF(mark * pitch.step, 0, pitch.step - pitch.gap, markHeight + 2 * markPadding);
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

int SceneRail::markCount() const
{
    return model_ ? int(model_->scenes().size()) : 0;
}

int SceneRail::currentMark() const
{
    return model_ ? model_->index() : -1;
}

QString SceneRail::helpTextOf(int mark) const
{
    return model_ && mark >= 0 && mark < model_->scenes().size() ? helpText(mark, model_->scenes().at(mark))
                                                                 : QString();
}

void SceneRail::jumpTo(int mark)
{
    if (model_ && mark >= 0 && mark < model_->scenes().size())
        model_->jump(mark);
}

int SceneRail::markAt(double x) const
{
    if (!model_)
        return -1;
    const int count = int(model_->scenes().size());
    const Pitch pitch = pitchOf(width(), count);
    if (count <= 0 || pitch.step <= 0 || x < 0 || x >= width())
        return -1;
    // The gaps between marks belong to the nearer mark, so no click falls through.
    return std::clamp(int(std::floor((x + pitch.gap / 2) / pitch.step)), 0, count - 1);
}

QSize SceneRail::sizeHint() const
{
    return QSize(200, int(markHeight + 2 * markPadding));
}

QSize SceneRail::minimumSizeHint() const
{
    return QSize(40, int(markHeight + 2 * markPadding));
}

void SceneRail::paintEvent(QPaintEvent* event)
{
    if (!model_)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const int count = int(model_->scenes().size());
    if (count <= 0)
        return;
    const int current = model_->index();
    const Pitch pitch = pitchOf(width(), count);
    if (pitch.gap <= 0) {
        // Marks under a few pixels each: the scenes passed, the current one and those to come as
        // three runs, the current at least a pixel wide.
        const double at = std::clamp(current, 0, count) * pitch.step;
        const double currentWidth = current >= 0 && current < count ? std::max(1.0, pitch.step) : 0;
        const auto run = [&](double left, double right, const QColor& color) {
            if (right > left)
                p.fillRect(QRectF(left, markPadding, right - left, markHeight), color);
        };
        run(0, at, markColor(0, count));
        run(at, at + currentWidth, markColor(0, 0));
        run(at + currentWidth, width(), markColor(1, 0));
        return;
    }
    // Only the marks the paint reaches.
    const QRect dirty = event->rect();
    const int first = std::clamp(int(dirty.left() / pitch.step), 0, count);
    const int last = std::clamp(int(dirty.right() / pitch.step) + 1, 0, count - 1);
    for (int i = first; i <= last && i < count; ++i) {
        const QRectF strip = markStrip(width(), count, i);
        const QRectF mark(strip.left(), markPadding, strip.width(), markHeight);
        p.fillPath(VitrelPaint::roundedRect(mark, 999), markColor(i, current));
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

std::optional<int> SceneRail::markForKey(int key) const
{
    if (!model_ || model_->scenes().isEmpty())
        return std::nullopt;
    const int last = int(model_->scenes().size()) - 1;
    const int current = std::clamp(model_->index(), 0, last);
    switch (key) {
    // Past either end there is no mark to go to: the reveal's own key steps it, as the card of keys
    // says (at the last scene, on towards the closing read rather than back to the scene's start).
    case Qt::Key_Left:
        return current > 0 ? std::optional<int>(current - 1) : std::nullopt;
    case Qt::Key_Right:
        return current < last ? std::optional<int>(current + 1) : std::nullopt;
    case Qt::Key_Home:
        return 0;
    case Qt::Key_End:
        return last;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        return current;
    default:
        return std::nullopt;
    }
}

void SceneRail::keyPressEvent(QKeyEvent* event)
{
    const std::optional<int> mark = markForKey(event->key());
    if (!mark || event->modifiers() != Qt::NoModifier) {
        QWidget::keyPressEvent(event);
        return;
    }
    if (!event->isAutoRepeat() || event->key() == Qt::Key_Left || event->key() == Qt::Key_Right)
        jumpTo(*mark);
}

bool SceneRail::event(QEvent* event)
{
    // The reveal's own keys (the arrows step it, Return and Space go on) wait while the rail has them.
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->modifiers() == Qt::NoModifier && markForKey(key->key())) {
            event->accept();
            return true;
        }
    }
    if (event->type() == QEvent::ToolTip && model_) {
        auto* help = static_cast<QHelpEvent*>(event);
        const int mark = markAt(help->pos().x());
        if (mark >= 0 && mark < model_->scenes().size())
            VitrelUI::Tooltip::show(help->globalPos(), helpText(mark, model_->scenes().at(mark)), this);
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

} // namespace qv
