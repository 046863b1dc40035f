/*
 * Builds one scene's chart panel and runs its draw-in. The constructor resolves the visual, stacks
 * caption, optional caution card and form in a column, and notes the start time. How much is drawn
 * is worked out from the clock and not by counting frames, so late or dropped frames do not slow
 * the growth. Being shown starts two timers: one moves the form to the current fraction, the other
 * ends the draw-in through sweep(), which hiding the panel also calls. Once m_swept is set it
 * stays set, and drawn() answers 1 from then on.
 */
#include "ui/charts/SceneChartView.h"

#include "core/design/MotionSettings.h"
#include "core/util/Clock.h"
#include "ui/charts/SceneChartForm.h"
#include "ui/design/KeptLine.h"
#include "ui/design/Vitrel.h"
#include "ui/design/VitrelPaint.h"
#include "ui/design/WrappedText.h"

#include <algorithm>
#include <cmath>

#include <QBoxLayout>
#include <QPainter>
#include <QPainterPath>

namespace qv {

const QString SceneChartView::noTimestampsText
    = QStringLiteral("This upload has no timestamps. Exports that include dates give a deeper, more accurate read.");

namespace {

// The caption, and the You and Them keys pushed to the trailing edge.
class CaptionRow : public QWidget
{
public:
    CaptionRow(QString caption, bool keys, QWidget* parent)
        : QWidget(parent)
        , m_caption(std::move(caption))
        , m_keys(keys)
    {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // One line of the caption font, rounded up so that a fractional height does not clip the
        // text.
        setFixedHeight(int(std::ceil(QFontMetricsF(captionFont()).height())));
        setAccessibleName(m_caption);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Works inwards from the trailing edge: right marks where the free space ends. In a row
        // 300 wide with a Them label of 28, the text starts at 272, its swatch at 257, and the You
        // key ends at 245.
        double right = width();
        if (m_keys) {
            const QFontMetricsF metrics(keyFont());
            // Them is listed first because the keys are laid from the right, which leaves You to
            // the left of it.
            const struct
            {
                QString label;
                QColor color;
            } keys[] = {{QStringLiteral("Them"), Vitrel::Palette::them}, {QStringLiteral("You"), Vitrel::Palette::you}};
            painter.setFont(keyFont());
            for (const auto& key : keys) {
                const double textWidth = metrics.horizontalAdvance(key.label);
                right -= textWidth;
                painter.setPen(Vitrel::Palette::textQuaternary);
                painter.drawText(
                    QRectF(right, 0, textWidth + 1, height()), Qt::AlignLeft | Qt::AlignVCenter, key.label);
                right -= 5 + 10;
                painter.setPen(Qt::NoPen);
                painter.setBrush(key.color);
                painter.drawPath(VitrelPaint::roundedRect(QRectF(right, height() / 2.0 - 1.5, 10, 3), 999));
                right -= 12;
            }
            right -= 8 + 12; // the spacer's least width and the spacing before it
        }
        // The keys have taken their room by now, so a narrow row cuts the caption and not the
        // keys. The width is held at 0 where the keys alone overrun the row.
        const VitrelUI::KeptLine::Fit& fitted = m_line.fitted(m_caption, captionFont(), std::max(0.0, right));
        painter.setFont(fitted.font);
        painter.setPen(Vitrel::Palette::textTertiary);
        m_line.draw(
            painter, QRectF(0, 0, std::max(0.0, right), height()), Qt::AlignLeft | Qt::AlignVCenter, fitted.text);
    }

private:
    static QFont captionFont() { return Vitrel::Typography::label(12, QFont::Medium); }
    static QFont keyFont() { return Vitrel::Typography::body(11.5); }

    QString m_caption;
    bool m_keys;
    // The caption as measured, cut to the row and shaped, kept between paints.
    VitrelUI::KeptLine m_line;
};

// A clock face with a question mark beside it, at the size of a 12-point symbol.
class ClockQuestionSymbol : public QWidget
{
public:
    explicit ClockQuestionSymbol(QWidget* parent)
        : QWidget(parent)
    {
        setFixedSize(17, 15);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Vitrel::Palette::caution, 1.3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        const QPointF centre(6.5, 7.5);
        painter.drawEllipse(centre, 5.5, 5.5);
        painter.drawLine(centre, centre + QPointF(0, -3.2));
        painter.drawLine(centre, centre + QPointF(2.4, 0));
        QFont font = Vitrel::Typography::label(8, QFont::Bold);
        painter.setFont(font);
        painter.drawText(QRectF(11, 5, 7, 10), Qt::AlignCenter, QStringLiteral("?"));
    }
};

class CautionCard : public QWidget
{
public:
    explicit CautionCard(QWidget* parent)
        : QWidget(parent)
    {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(12, 12, 12, 12);
        row->setSpacing(9);
        row->addWidget(new ClockQuestionSymbol(this), 0, Qt::AlignTop);
        auto* text = new VitrelUI::WrappedText(
            SceneChartView::noTimestampsText, Vitrel::Typography::body(12.5), Vitrel::Palette::textTertiary, 0, this);
        row->addWidget(text, 1, Qt::AlignTop);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        VitrelPaint::card(painter, QRectF(rect()), withOpacity(Vitrel::Palette::caution, 0.07), Vitrel::Radius::chip,
            withOpacity(Vitrel::Palette::caution, 0.22));
    }
};

} // namespace

SceneChartView::SceneChartView(const CinematicScene& scene, std::optional<TimelineSeries> timeline, MetricsBag metrics,
    std::optional<SceneVisual> previous, int sceneIndex, bool isStatic, double chartHeight, QWidget* parent)
    : SceneChartView(scene, std::move(timeline), std::move(metrics), std::move(previous), sceneIndex, isStatic,
        chartHeight, Clock::system(), parent)
{
}

// The initialisers do not move from timeline and metrics, because the body still reads both.
// Reduced motion is asked for once, here, so a later change of that setting leaves an existing
// panel as it is.
SceneChartView::SceneChartView(const CinematicScene& scene, std::optional<TimelineSeries> timeline, MetricsBag metrics,
    std::optional<SceneVisual> previous, int sceneIndex, bool isStatic, double chartHeight, const Clock& clock,
    QWidget* parent)
    : QWidget(parent)
    , m_clock(clock)
    , m_visual(SceneVisual::resolve(scene, timeline, metrics, previous, sceneIndex))
    , m_animated(!isStatic && !Vitrel::Motion::reduceMotion())
    , m_duration(drawInSeconds(scene.pause()))
    , m_startedAt(clock.monotonic())
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(new CaptionRow(m_visual.caption(), m_visual.hasDuotone(), this));
    // Without a timeline, or with an empty one, there are no undated readings to warn about, so
    // the card is left out.
    if (m_visual.isTimeSeries() && timeline && !timeline->buckets.isEmpty() && !timeline->hasTimestamps()) {
        m_note = new CautionCard(this);
        column->addWidget(m_note);
    }
    // This may be null, so each later use of m_form tests it first.
    m_form = SceneChartForm::make(m_visual, timeline, metrics, chartHeight, this);
    if (m_form) {
        // A form starts out at fraction 1; this brings it to the panel's own fraction before it is
        // laid out.
        m_form->setDrawn(drawn());
        column->addWidget(m_form);
    }
    // Spare height goes below the form, which keeps the parts together at the top.
    column->addStretch(1);

    m_frames.setInterval(1000 / 60);
    // Qt's default coarse timer may be off by about 5 percent, which would show as uneven frames.
    m_frames.setTimerType(Qt::PreciseTimer);
    connect(&m_frames, &QTimer::timeout, this, &SceneChartView::advanceFrame);
    m_sweep.setSingleShot(true);
    connect(&m_sweep, &QTimer::timeout, this, &SceneChartView::sweep);
}

// Takes 85 percent of the pause, held between 1.4 and 4.5 seconds: a pause of 3000 ms gives 2.55,
// one of 1000 ms gives 0.85 and is raised to 1.4, one of 6000 ms gives 5.1 and is cut to 4.5.
double SceneChartView::drawInSeconds(std::chrono::milliseconds pause)
{
    return std::clamp(double(pause.count()) / 1000.0 * 0.85, 1.4, 4.5);
}

double SceneChartView::drawnFraction(double elapsedSeconds, double durationSeconds)
{
    // Written as a negated test so that NaN counts as complete too, along with zero and negative
    // durations; none of them reaches the division.
    if (!(durationSeconds > 0))
        return 1;
    return std::clamp(elapsedSeconds / durationSeconds, 0.0, 1.0);
}

double SceneChartView::drawn() const
{
    if (!m_animated || m_swept)
        return 1;
    const double elapsed = double((m_clock.monotonic() - m_startedAt).count()) / 1000.0;
    return drawnFraction(elapsed, m_duration);
}

void SceneChartView::advanceFrame()
{
    if (m_form)
        m_form->setDrawn(drawn());
}

// Time counts from construction, so a panel first shown 1 second into a 2 second draw-in appears
// half drawn. The sweep timer still runs its full length from here; the clamp in drawnFraction
// holds the form at 1 until it fires.
void SceneChartView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!m_animated || m_swept)
        return;
    advanceFrame();
    // Without a form there is nothing to redraw, but the sweep timer below runs all the same, so
    // the panel still becomes swept.
    if (m_form)
        m_frames.start();
    m_sweep.start(int(std::ceil(m_duration * 1000)));
}

// An active sweep timer means that showEvent has begun the draw-in. A hide that comes before any
// showing therefore ends nothing.
void SceneChartView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Leaving the screen ends the draw-in; the panel never comes back half drawn.
    if (m_animated && !m_swept && m_sweep.isActive())
        sweep();
}

void SceneChartView::sweep()
{
    m_sweep.stop();
    m_frames.stop();
    // Set before the last advanceFrame, so that drawn() returns 1 there whatever the clock says.
    m_swept = true;
    advanceFrame();
}

} // namespace qv
