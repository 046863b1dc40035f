/*
 * Shows one chart form chosen by a SceneVisual and reveals it as a drawn fraction goes from 0 to
 * 1. Signal lines and volume live in the scene of a child ChartView, while comparison, gauge and
 * bloom are painted straight onto the widget. make() refuses a visual whose data is missing, and
 * the constructor then reads that data without checking again. After that setDrawn() drives each
 * frame, either rebuilding the scene through rebuildChart() or asking for a repaint. Long signal
 * series are prepared on a worker thread that shares only a LinesAsked with the form; the result
 * returns through a future watcher, which rebuilds the chart on the form's own thread.
 */
#include "ui/charts/SceneChartForm.h"

#include "ui/charts/ChartFrame.h"
#include "ui/design/Vitrel.h"
#include "ui/design/VitrelPaint.h"
#include "ui/design/chart/ChartView.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>

#include <QBoxLayout>
#include <QFutureWatcher>
#include <QLinearGradient>
#include <QLocale>
#include <QPainter>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

namespace qv {

namespace {

// The framework's point symbol of size 48 is a disc of that area.
const double headRadius = std::sqrt(48 / M_PI);
constexpr double trackHeight = 8;
constexpr double barSpacing = 10;
constexpr double bloomStrip = 7;
constexpr double bloomSpacing = 7;
constexpr double bloomLabelWidth = 116;

double roundHalfAway(double v)
{
    return v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5);
}

// Measuring and painting both take their fonts from these functions, so a change of size here
// moves the row heights along with the text.
QFont comparisonLabelFont()
{
    return Vitrel::Typography::body(12);
}
QFont comparisonValueFont()
{
    return Vitrel::Typography::mono(13, QFont::Medium);
}
QFont gaugeFont()
{
    return Vitrel::Typography::mono(30, QFont::Medium);
}
QFont bloomFont()
{
    return Vitrel::Typography::body(11);
}

// Rounded up to a whole pixel. drawnHeight() and paintComparison() both build on this value, so
// the fixed height of the widget and the painted rows agree.
double comparisonRowHeight()
{
    return std::ceil(
        std::max(QFontMetricsF(comparisonLabelFont()).height(), QFontMetricsF(comparisonValueFont()).height()));
}

// Never less than the strip, so centring the strip in its row in paintBloom() cannot give a
// negative offset.
double bloomRowHeight()
{
    return std::ceil(std::max(QFontMetricsF(bloomFont()).height(), bloomStrip));
}

// One worker makes every chart's lines, in the order asked: a chart scrolled past drops its lines
// before the worker comes to them, so lines are being made for one chart at a time beside those held.
constexpr int linesWorkers = 1;

// Built on the first call and shared by every form. The thread limit is set in the constructor, so
// it holds before the first job can be queued.
QThreadPool& linesWorker()
{
    struct LinesWorker : QThreadPool
    {
        LinesWorker() { setMaxThreadCount(linesWorkers); }
    };
    static LinesWorker pool;
    return pool;
}

// A fill of no width is skipped, so a bar at zero progress leaves its track bare. The painter
// comes back without a pen, so callers must set one again before drawing text.
void capsule(QPainter& painter, const QRectF& rect, const QBrush& brush)
{
    if (rect.width() <= 0)
        return;
    painter.setPen(Qt::NoPen);
    painter.setBrush(brush);
    painter.drawPath(VitrelPaint::roundedRect(rect, 999));
}

} // namespace

// Shared between the form and a running job, and held by shared_ptr so that it outlives whichever
// lets go first. The mutex keeps x and ratio a matching pair from one layout; dropped is read on
// its own and needs no lock.
struct SceneChartForm::LinesAsked
{
    std::mutex mutex;
    ChartScale x;
    double ratio = 1;
    std::atomic_bool dropped = false;
};

// Returns null when the visual's data is missing: no buckets for lines or volume, no pair or score
// for the metric, no averages for bloom. The constructor dereferences these values on the strength
// of this check, so a new case needs its test here too.
SceneChartForm* SceneChartForm::make(const SceneVisual& visual, const std::optional<TimelineSeries>& timeline,
    const MetricsBag& metrics, double chartHeight, QWidget* parent)
{
    switch (visual.which()) {
    case SceneVisual::Case::signalLines:
    case SceneVisual::Case::volume:
        if (!timeline || timeline->buckets.isEmpty())
            return nullptr;
        break;
    case SceneVisual::Case::comparison:
        if (!metrics.pair(visual.metric()))
            return nullptr;
        break;
    case SceneVisual::Case::gauge:
        if (!metrics.score(visual.metric()))
            return nullptr;
        break;
    case SceneVisual::Case::bloom:
        if (!timeline || timeline->signalAverages().isEmpty())
            return nullptr;
        break;
    }
    return new SceneChartForm(visual, timeline, metrics, chartHeight, parent);
}

SceneChartForm::SceneChartForm(
    SceneVisual visual, std::optional<TimelineSeries> timeline, MetricsBag metrics, double chartHeight, QWidget* parent)
    : QWidget(parent)
    , m_visual(std::move(visual))
    , m_timeline(std::move(timeline))
    , m_metrics(std::move(metrics))
    , m_chartHeight(chartHeight)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    switch (m_visual.which()) {
    case SceneVisual::Case::signalLines:
    case SceneVisual::Case::volume: {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        m_chart = new ChartView(this);
        m_chart->setFixedHeight(int(std::lround(m_chartHeight)));
        m_chart->setAttribute(Qt::WA_TransparentForMouseEvents);
        // Each frame of the draw-in changes the whole chart.
        m_chart->setPaintsMovingFramesDirectly(true);
        ChartFrame(m_chartHeight).dress(m_chart->scene());
        layout->addWidget(m_chart);
        rebuildChart();
        break;
    }
    case SceneVisual::Case::comparison:
        m_pair = *m_metrics.pair(m_visual.metric());
        break;
    case SceneVisual::Case::gauge:
        m_score = *m_metrics.score(m_visual.metric());
        break;
    case SceneVisual::Case::bloom:
        m_averages = m_timeline->signalAverages();
        m_bloomTexts.clear();
        for (const auto& row : m_averages)
            m_bloomTexts.append(MetricsBag::label(row.signal));
        // One kept label per row, in the order of m_averages, because paintBloom() indexes both by
        // row.
        m_bloomLabels = std::vector<VitrelUI::KeptLine>(size_t(m_averages.size()));
        break;
    }
    // Must follow the switch: the bloom height depends on the number of rows in m_averages, which
    // is filled there.
    setFixedHeight(drawnHeight());
}

// Rounds to the nearest bucket and shows at least one: of 10 buckets, 0.25 gives 2.5 and so 3, and
// 0 gives 1.
int SceneChartForm::shownSignalBuckets(int buckets, double drawn)
{
    return std::max(1, int(roundHalfAway(std::clamp(drawn, 0.0, 1.0) * std::max(1, buckets))));
}

// Rounds down, so the last bucket waits for the end of the draw-in: of 10 buckets, 0.25 shows 2
// and 0.99 still shows 9.
int SceneChartForm::shownVolumeBuckets(int buckets, double drawn)
{
    return std::max(1, int(std::floor(std::clamp(drawn, 0.0, 1.0) * std::max(1, buckets))));
}

// Rows fill one after another, each taking an equal share of the draw-in. With 4 rows at 0.625 the
// product is 2.5, so rows 0 and 1 are full, row 2 is half grown and row 3 has not begun.
double SceneChartForm::bloomRowProgress(double drawn, int rows, int row)
{
    return std::clamp(drawn * rows - row, 0.0, 1.0);
}

// Scores up to 1 are taken as fractions and larger ones as percentages: 0.8 and 80 both give 0.8,
// and 150 is capped at 1. A negative score passes through, and paintGauge() turns it into an empty
// fill.
double SceneChartForm::gaugeFraction(double score)
{
    return score <= 1 ? score : std::min(score / 100, 1.0);
}

// The reference, not the value, decides the decimals. The gauge passes its final score, so a
// figure counting up to 80 reads "4" on the way rather than "4.00", and its format does not change
// midway.
QString SceneChartForm::figure(double value, double reference)
{
    return QLocale().toString(value, 'f', reference < 10 ? 2 : 0);
}

std::pair<double, double> SceneChartForm::signalDomain(const TimelineSeries& timeline, const QStringList& keys)
{
    std::optional<double> lo, hi;
    for (const QString& key : keys) {
        if (const auto range = timeline.range(key)) {
            lo = lo ? std::min(*lo, range->lower) : range->lower;
            hi = hi ? std::max(*hi, range->upper) : range->upper;
        }
    }
    // Without any range, or with all values equal, the axis would have no height, so 0 to 1 stands
    // in. Testing for not less-than also sends a NaN bound here.
    if (!lo || !(*lo < *hi))
        return {0, 1};
    return {*lo, *hi};
}

// Clamped before the comparison, so repeated calls beyond either end count as unchanged and cost
// no redraw.
void SceneChartForm::setDrawn(double drawn)
{
    drawn = std::clamp(drawn, 0.0, 1.0);
    if (drawn == m_drawn)
        return;
    m_drawn = drawn;
    if (m_chart)
        rebuildChart();
    else
        update();
}

// Does nothing unless the picture would differ. The heads are compared apart from the count
// because the count can be complete early: with 10 buckets, 0.96 already shows all 10, yet the
// heads must still go when the fraction reaches 1.
void SceneChartForm::rebuildChart()
{
    const int n = int(m_timeline->buckets.size());
    const bool signal = m_visual.which() == SceneVisual::Case::signalLines;
    const int shown = signal ? shownSignalBuckets(n, m_drawn) : shownVolumeBuckets(n, m_drawn);
    const bool heads = signal && m_drawn < 1;
    if (shown == m_shown && heads == m_heads)
        return;
    m_shown = shown;
    m_heads = heads;
    if (signal) {
        // Only the signal form is cleared here; buildVolume() looks for its earlier marks in the
        // scene and reuses them.
        m_chart->scene().clear();
        buildSignalLines();
    } else {
        buildVolume();
    }
    m_chart->relayout();
}

// Tells a job still queued or running to stop before its next key. The job keeps its own hold on
// the flag, so it can read it after the form is gone.
SceneChartForm::~SceneChartForm()
{
    if (m_asked)
        m_asked->dropped.store(true);
}

void SceneChartForm::readSignalLines()
{
    // Read once and shared with the timeline: the frames of a draw-in only show fewer of them.
    m_linesRead = true;
    m_signalDomain = signalDomain(*m_timeline, m_visual.signalKeys());
    const QStringList keys = m_visual.signalKeys();
    // The measure is buckets times keys. Up to the limit the lines are made right here and m_asked
    // stays null, which turns off the worker path, chartLaidOut() included.
    if (m_timeline->buckets.size() * keys.size() <= signalPointsMadeAtOnce) {
        for (const QString& key : keys)
            m_signalLines.append(m_timeline->signalLines(key));
        return;
    }
    // The order matters: chartLaidOut() returns at once without m_asked, and calling it by hand
    // before askForLines() gives the job the chart's present scale instead of a default one. With
    // no columns held yet, that call does not start a job itself.
    m_asked = std::make_shared<LinesAsked>();
    connect(m_chart, &ChartView::laidOut, this, &SceneChartForm::chartLaidOut);
    chartLaidOut();
    askForLines();
}

// Publishes the newest scale even while a job runs, since the job reads it afresh for each key. A
// new job starts only if none is on its way and the held columns no longer fit; otherwise the
// arrival of the running job makes that check.
void SceneChartForm::chartLaidOut()
{
    if (!m_asked)
        return;
    {
        const std::lock_guard lock(m_asked->mutex);
        m_asked->x = m_chart->scene().xScale();
        m_asked->ratio = m_chart->scene().devicePixelRatio();
    }
    if (!m_linesAsked && !m_columns.isEmpty() && !columnsFitChart())
        askForLines();
}

// Looking at you is enough within a key, since both sides are made from the same scale and ratio.
// Keys can differ from one another when a layout falls between them, so each is checked. An empty
// list counts as fitting.
bool SceneChartForm::columnsFitChart() const
{
    const ChartScene& scene = m_chart->scene();
    return std::all_of(m_columns.begin(), m_columns.end(), [&](const LineColumns& columns) {
        return columns.you.x == scene.xScale() && columns.you.ratio == scene.devicePixelRatio();
    });
}

// m_linesAsked means a job is on its way; m_linesPending lasts until columns that fit the chart's
// present size have arrived.
void SceneChartForm::askForLines()
{
    m_linesPending = true;
    m_linesAsked = true;
    struct Made
    {
        QList<TimelineSeries::SignalLines> lines;
        QList<LineColumns> columns;
    };
    // The finished signal is connected before the future is set, so a job that ends quickly is not
    // missed.
    auto* arrival = new QFutureWatcher<Made>(this);
    // A chart let go meanwhile takes its watcher with it, and what the worker made goes unseen.
    connect(arrival, &QFutureWatcherBase::finished, this, [this, arrival] {
        // Deleted later rather than now, because this runs inside the watcher's own signal and the
        // result is still to be taken from it.
        arrival->deleteLater();
        Made made = arrival->result();
        m_linesAsked = false;
        m_signalLines = std::move(made.lines);
        m_columns = std::move(made.columns);
        // Laid out at another size meanwhile: these columns are drawn until that size's come.
        const bool fit = columnsFitChart();
        m_linesPending = !fit;
        // No real count is below 1, so -1 gets rebuildChart() past its early return although
        // neither the progress nor the heads have changed.
        m_shown = -1;
        rebuildChart();
        // The rebuild lays the chart out again, which may already have started a job through
        // chartLaidOut(); the second test keeps two from running for one form.
        if (!fit && !m_linesAsked)
            askForLines();
    });
    // The lines this chart holds already are shared from the timeline, not made again.
    arrival->setFuture(
        QtConcurrent::run(&linesWorker(), [timeline = *m_timeline, keys = m_visual.signalKeys(), asked = m_asked] {
            // The job works on its own copies of the timeline and keys and never touches the form,
            // which may be destroyed while it runs.
            Made made;
            for (const QString& key : keys) {
                if (asked->dropped.load())
                    break;
                TimelineSeries::SignalLines lines = timeline.signalLines(key);
                ChartScale x;
                double ratio = 1;
                {
                    // Held only for the copy. Making the columns under the lock would leave the
                    // form's thread waiting in chartLaidOut().
                    const std::lock_guard lock(asked->mutex);
                    x = asked->x;
                    ratio = asked->ratio;
                }
                // The columns are read from the lines, so they come before the move below. Both
                // lists grow by one per key, which lets buildSignalLines() pair them by index.
                made.columns.append(
                    {SeriesSource::columnsOf(lines.you, x, ratio), SeriesSource::columnsOf(lines.them, x, ratio)});
                made.lines.append(std::move(lines));
            }
            return made;
        }));
}

// While the first job is still out, m_signalLines is empty: the axes are set, no line is added,
// and the job's arrival builds the scene again.
void SceneChartForm::buildSignalLines()
{
    ChartScene& scene = m_chart->scene();
    const int n = int(m_timeline->buckets.size());
    if (!m_linesRead)
        readSignalLines();
    const auto [lo, hi] = m_signalDomain;
    scene.yAxis().min = lo;
    scene.yAxis().max = hi;
    scene.xAxis().min = 0;
    // A single bucket would give an axis from 0 to 0, so its end is held at 1.
    scene.xAxis().max = n > 1 ? n - 1 : 1;
    std::vector<QPointF> youHeads, themHeads;
    const QStringList keys = m_visual.signalKeys();
    for (qsizetype i = 0; i < m_signalLines.size(); ++i) {
        // The lines were made by walking the same keys in the same order, so the index finds the
        // right name.
        const QString& key = keys[i];
        SeriesSource you = i < m_columns.size() ? SeriesSource(m_signalLines[i].you, m_shown, m_columns[i].you)
                                                : SeriesSource(m_signalLines[i].you, m_shown);
        SeriesSource them = i < m_columns.size() ? SeriesSource(m_signalLines[i].them, m_shown, m_columns[i].them)
                                                 : SeriesSource(m_signalLines[i].them, m_shown);
        LineMark::Style style;
        style.width = 2;
        style.cap = Qt::RoundCap;
        style.smoothed = true;
        style.centripetal = true;
        style.color = Vitrel::Palette::accent;
        // The head sits on the last point of each source. It is read here because both sources are
        // moved into the scene below.
        if (m_heads && you.size() > 0) {
            youHeads.emplace_back(you.x(you.size() - 1), you.y(you.size() - 1));
            themHeads.emplace_back(them.x(them.size() - 1), them.y(them.size() - 1));
        }
        scene.addLine(std::move(you), style, key + QStringLiteral("-you"));
        style.color = Vitrel::Palette::cool;
        scene.addLine(std::move(them), style, key + QStringLiteral("-them"));
    }
    // Before the first lines arrive there is nothing for a head to sit on, so no empty point marks
    // are added.
    if (m_heads && !(m_linesPending && m_signalLines.isEmpty())) {
        PointMark::Style head;
        head.radius = headRadius;
        head.color = Vitrel::Palette::accent;
        scene.addPoints(std::move(youHeads), head);
        head.color = Vitrel::Palette::cool;
        scene.addPoints(std::move(themHeads), head);
    }
}

void SceneChartForm::buildVolume()
{
    ChartScene& scene = m_chart->scene();
    scene.yAxis().min.reset();
    scene.yAxis().max.reset();
    scene.xAxis().min.reset();
    scene.xAxis().max.reset();
    // Shared with the timeline, which works it out once for every chart; the frames only show fewer.
    if (!m_volume)
        m_volume = m_timeline->volume();
    const SeriesSource you(m_volume->you, m_shown);
    const SeriesSource them(m_volume->them, m_shown);
    // The casts depend on the order in which the marks are added below: areas at 0 and 1, lines at
    // 2 and 3, you before them each time. Change the two places together.
    if (scene.markCount() == 4) {
        // A frame of the draw-in: the same four marks over more buckets.
        static_cast<AreaMark&>(scene.mark(0)).setSource(you);
        static_cast<AreaMark&>(scene.mark(1)).setSource(them);
        static_cast<LineMark&>(scene.mark(2)).setSource(you);
        static_cast<LineMark&>(scene.mark(3)).setSource(them);
        return;
    }
    scene.clear();
    AreaMark::Style area;
    area.smoothed = true;
    area.centripetal = true;
    area.color = Vitrel::Palette::accent;
    area.topOpacity = 0.34;
    area.bottomOpacity = 0.02;
    scene.addArea(you, area);
    area.color = Vitrel::Palette::cool;
    area.topOpacity = 0.3;
    scene.addArea(them, area);
    LineMark::Style line;
    line.width = 1.5;
    line.cap = Qt::FlatCap;
    line.smoothed = true;
    line.centripetal = true;
    line.color = Vitrel::Palette::accent;
    scene.addLine(you, line, QStringLiteral("You line"));
    line.color = Vitrel::Palette::cool;
    scene.addLine(them, line, QStringLiteral("Them line"));
}

// Must add up as the paint methods step down the widget. A comparison with rows 16 high needs 2 *
// (16 + 5 + 8) + 10 = 68. For bloom, gaps lie only between rows, and the max keeps an empty list
// from giving a negative height.
int SceneChartForm::drawnHeight() const
{
    switch (m_visual.which()) {
    case SceneVisual::Case::signalLines:
    case SceneVisual::Case::volume:
        return int(std::lround(m_chartHeight));
    case SceneVisual::Case::comparison:
        return int(std::ceil(2 * (comparisonRowHeight() + 5 + trackHeight) + barSpacing));
    case SceneVisual::Case::gauge:
        return int(std::ceil(QFontMetricsF(gaugeFont()).height() + 8 + trackHeight));
    case SceneVisual::Case::bloom: {
        const auto m = double(m_averages.size());
        return int(std::ceil(m * bloomRowHeight() + std::max(0.0, m - 1) * bloomSpacing));
    }
    }
    return 0;
}

QSize SceneChartForm::sizeHint() const
{
    return QSize(480, drawnHeight());
}

QSize SceneChartForm::minimumSizeHint() const
{
    return QSize(160, drawnHeight());
}

// The gauge's figure follows the progress as painted, whereas the comparison's figures are final
// from the start, since only its bars grow. Forms drawn by the chart view return nothing.
QStringList SceneChartForm::texts() const
{
    switch (m_visual.which()) {
    case SceneVisual::Case::comparison:
        return {QStringLiteral("You"), figure(m_pair.first, m_pair.first), QStringLiteral("Them"),
            figure(m_pair.second, m_pair.second)};
    case SceneVisual::Case::gauge:
        return {figure(m_drawn * m_score, m_score)};
    case SceneVisual::Case::bloom: {
        QStringList labels;
        for (const auto& row : m_averages)
            labels.append(MetricsBag::label(row.signal));
        return labels;
    }
    default:
        return {};
    }
}

void SceneChartForm::paintEvent(QPaintEvent*)
{
    // The child view paints itself, so no painter is opened for those forms.
    if (m_chart)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    switch (m_visual.which()) {
    case SceneVisual::Case::comparison:
        paintComparison(painter);
        break;
    case SceneVisual::Case::gauge:
        paintGauge(painter);
        break;
    case SceneVisual::Case::bloom:
        paintBloom(painter);
        break;
    default:
        break;
    }
}

void SceneChartForm::paintComparison(QPainter& painter) const
{
    // Both bars are measured against the larger value: 30 and 60 on a 200 wide track end at 100
    // and 200. The small floor avoids dividing by zero when both are 0.
    const double t = std::max({m_pair.first, m_pair.second, 0.0001});
    const double row = comparisonRowHeight();
    const struct
    {
        QString label;
        double value;
        QColor tint;
    } bars[] = {{QStringLiteral("You"), m_pair.first, Vitrel::Palette::you},
        {QStringLiteral("Them"), m_pair.second, Vitrel::Palette::them}};
    double top = 0;
    for (const auto& bar : bars) {
        painter.setFont(comparisonLabelFont());
        painter.setPen(Vitrel::Palette::textTertiary);
        painter.drawText(QRectF(0, top, width(), row), Qt::AlignLeft | Qt::AlignVCenter, bar.label);
        painter.setFont(comparisonValueFont());
        painter.setPen(bar.tint);
        painter.drawText(QRectF(0, top, width(), row), Qt::AlignRight | Qt::AlignVCenter, figure(bar.value, bar.value));
        const QRectF track(0, top + row + 5, width(), trackHeight);
        capsule(painter, track, withOpacity(Qt::white, 0.06));
        const double fill = m_drawn * std::clamp(bar.value / t, 0.0, 1.0) * track.width();
        capsule(painter, QRectF(track.topLeft(), QSizeF(fill, trackHeight)), bar.tint);
        top += row + 5 + trackHeight + barSpacing;
    }
}

void SceneChartForm::paintGauge(QPainter& painter) const
{
    const double figureHeight = QFontMetricsF(gaugeFont()).height();
    painter.setFont(gaugeFont());
    painter.setPen(Vitrel::Palette::accent);
    painter.drawText(
        QRectF(0, 0, width(), figureHeight), Qt::AlignLeft | Qt::AlignVCenter, figure(m_drawn * m_score, m_score));
    const QRectF track(0, figureHeight + 8, width(), trackHeight);
    capsule(painter, track, withOpacity(Qt::white, 0.06));
    // The max keeps a negative score from giving a negative width.
    const double fill = std::max(0.0, m_drawn * gaugeFraction(m_score) * track.width());
    // The gradient spans the whole track rather than the fill, so the colour at a given place
    // stays put while the fill grows over it.
    QLinearGradient gradient(track.topLeft(), track.topRight());
    gradient.setColorAt(0, Vitrel::Palette::cool);
    gradient.setColorAt(1, Vitrel::Palette::accent);
    capsule(painter, QRectF(track.topLeft(), QSizeF(fill, trackHeight)), gradient);
}

void SceneChartForm::paintBloom(QPainter& painter) const
{
    const int m = int(m_averages.size());
    // Infinite starts let the first row replace both bounds, whatever its sign.
    double low = std::numeric_limits<double>::infinity(), high = -low;
    for (const auto& row : m_averages) {
        low = std::min({low, row.you, row.them});
        high = std::max({high, row.you, row.them});
    }
    // With all averages equal the floor avoids a division by zero, and each bar then ends at its
    // minimum length.
    const double range = std::max(high - low, 0.0001);
    const double rowHeight = bloomRowHeight();
    const double stripLeft = bloomLabelWidth + 9;
    // Zero once the widget is narrower than the label column and its gap, 125 in all.
    const double w = std::max(0.0, width() - stripLeft);
    const double centre = stripLeft + w / 2;
    painter.setFont(bloomFont());
    for (int i = 0; i < m; ++i) {
        const auto& row = m_averages[i];
        const double top = i * (rowHeight + bloomSpacing);
        // Set again for every row because capsule() leaves the painter without a pen.
        painter.setPen(Vitrel::Palette::textQuaternary);
        VitrelUI::KeptLine& label = m_bloomLabels[size_t(i)];
        label.draw(painter, QRectF(0, top, bloomLabelWidth, rowHeight), Qt::AlignLeft | Qt::AlignVCenter,
            label.fitted(m_bloomTexts[i], bloomFont(), bloomLabelWidth).text);
        const double p = bloomRowProgress(m_drawn, m, i);
        // Each half leaves a point beside the centre (the strip's 2-point spacing between the bars).
        const double half = std::max(0.0, w / 2 - 1);
        // The lowest average still gets 12% of its half and the highest fills it. With averages
        // from 20 to 60, a value of 40 gives 0.12 + 0.88 * 0.5 = 0.56, or 56 of a half 100 wide
        // once the row is fully grown.
        const double youWidth = p * (0.12 + 0.88 * (row.you - low) / range) * half;
        const double themWidth = p * (0.12 + 0.88 * (row.them - low) / range) * half;
        const double y = top + (rowHeight - bloomStrip) / 2;
        // This bar grows leftwards from the centre, so its left edge moves with its width; the
        // other keeps its left edge and grows to the right.
        capsule(painter, QRectF(centre - 1 - youWidth, y, youWidth, bloomStrip), Vitrel::Palette::accent);
        capsule(painter, QRectF(centre + 1, y, themWidth, bloomStrip), Vitrel::Palette::cool);
    }
}

} // namespace qv
