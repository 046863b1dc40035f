/*
 * Lays out two date labels with a thin painted line between them that takes up the spare width.
 * The labels themselves hold the texts, so the getters read back from them and nothing is stored
 * twice. The constructor and later changes both go through setRange, which keeps the accessible
 * name in step with what is shown.
 */
#include "ui/design/DateRangeRule.h"

#include "ui/design/Mono.h"
#include "ui/design/Vitrel.h"

#include <QBoxLayout>
#include <QPainter>

namespace qv::VitrelUI {

namespace {

// Two stacked one-point rectangles: the full-width stroke under the short accent tick.
class Rule : public QWidget
{
public:
    explicit Rule(QWidget* parent)
        : QWidget(parent)
    {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setFixedHeight(1);
        // Leaves room for the whole tick when the row is squeezed.
        setMinimumWidth(DateRangeRule::tickLength);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), Vitrel::Palette::strokeStrong);
        // Never wider than the rule itself: at a width of 10 the tick is 10, not 18.
        const int tick = std::min(DateRangeRule::tickLength, width());
        // In a right-to-left layout the leading end is the right one: in a rule 100 wide the tick
        // starts at 82.
        const QRect accent = layoutDirection() == Qt::RightToLeft ? QRect(width() - tick, 0, tick, height())
                                                                  : QRect(0, 0, tick, height());
        p.fillRect(accent, Vitrel::Palette::accent);
    }
};

} // namespace

DateRangeRule::DateRangeRule(const QString& start, const QString& end, QWidget* parent)
    : QWidget(parent)
    , m_start(new Mono(start, 11.5, 0, Vitrel::Palette::textTertiary, this))
    , m_end(new Mono(end, 11.5, 0, Vitrel::Palette::textTertiary, this))
{
    m_start->setFixed(true);
    m_end->setFixed(true);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(spacing);
    row->addWidget(m_start, 0, Qt::AlignVCenter);
    row->addWidget(new Rule(this), 1, Qt::AlignVCenter);
    row->addWidget(m_end, 0, Qt::AlignVCenter);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The labels already have their texts; this call is needed for the accessible name.
    setRange(start, end);
}

QString DateRangeRule::start() const
{
    return m_start->text();
}

QString DateRangeRule::end() const
{
    return m_end->text();
}

void DateRangeRule::setRange(const QString& start, const QString& end)
{
    m_start->setText(start);
    m_end->setText(end);
    setAccessibleName(QStringLiteral("Analysis dates: ") + start + QStringLiteral(" to ") + end);
}

} // namespace qv::VitrelUI
