/*
 * Shows a scene's signals as a ribbon canvas with a legend, a trend switch and a table of exact
 * values that is built on demand. SignalRibbonChart owns the playback and the progress; the canvas
 * and the table refer back to them and read them as they paint, so neither may outlive the chart,
 * while the legend keeps its own list of ribbons. The trend choice lives in the shared settings: a
 * click writes it there, and refreshTrend brings button and canvas into step with it. Legend
 * layout and table texts come from static functions that need only the playback or its ribbons.
 */
#include "ui/charts/SignalRibbonChart.h"

#include "core/util/LocaleDates.h"
#include "core/util/Settings.h"
#include "ui/charts/RibbonLayers.h"
#include "ui/charts/RibbonPainter.h"
#include "ui/design/FocusMark.h"
#include "ui/design/Vitrel.h"
#include "ui/design/VitrelPaint.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <set>

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QScrollBar>

namespace qv {

namespace {

// Any owner other than you reads as Them.
QString ownerWord(SignalRibbon::Owner owner)
{
    return owner == SignalRibbon::Owner::you ? QStringLiteral("You") : QStringLiteral("Them");
}

class RibbonCanvas : public QWidget
{
public:
    // Asks the chart for its height straight away, so the chart's own members must be initialised
    // before the canvas is made.
    RibbonCanvas(const SignalRibbonChart& chart, QWidget* parent)
        : QWidget(parent)
        , m_chart(chart)
    {
        // The height asked for is the most the canvas takes: where its panel has less room, the
        // ribbon is drawn shorter rather than the panel's parts being pressed over one another.
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        const int height = int(std::lround(chart.canvasHeight()));
        // The smaller of the two, so that a chart asked to be lower than minimumCanvasHeight does
        // not get a minimum above its maximum.
        setMinimumHeight(std::min(height, SignalRibbonChart::minimumCanvasHeight));
        setMaximumHeight(height);
        resize(width(), height);
    }

    // The maximum doubles as the preferred height: the layout gives all of it when there is room
    // and goes below it only under pressure.
    QSize sizeHint() const override { return QSize(QWidget::sizeHint().width(), maximumHeight()); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // Drawn on an image of its own first, where the long lines can be blended straight into the
        // pixels and what does not move is kept from frame to frame.
        QPainter painter(this);
        // The density of what is painted on: a screen, or an image rendered at 2x.
        const QPaintDevice* target = painter.paintEngine() ? painter.paintEngine()->paintDevice() : nullptr;
        // Falls back to the widget's own ratio when the painter has no engine. An image made at
        // another density than its target would be scaled as it is drawn.
        const qreal ratio = (target ? target : this)->devicePixelRatioF();
        // The painter object is made anew for each paint and carries the current progress and
        // trend choice; m_layers is what lasts from one paint to the next.
        painter.drawImage(QPointF(0, 0),
            m_layers.frame(RibbonPainter(m_chart.playback(), m_chart.progress(), m_chart.drawsTrend()), size(), ratio));
    }

private:
    const SignalRibbonChart& m_chart;
    RibbonLayers m_layers;
};

// One item per ribbon: a swatch, "You" or "Them", and the measure, laid out when its width changes.
class RibbonLegend : public QWidget
{
public:
    // The size of m_metricLines is taken from m_ribbons, not from the parameter, which has been
    // moved from by then. This relies on m_ribbons being declared before m_metricLines.
    RibbonLegend(QList<SignalRibbon> ribbons, QWidget* parent)
        : QWidget(parent)
        , m_ribbons(std::move(ribbons))
        , m_metricLines(size_t(m_ribbons.size()))
    {
        setObjectName(QStringLiteral("legend"));
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        QStringList names;
        for (const SignalRibbon& ribbon : m_ribbons)
            names.append(ownerWord(ribbon.owner) + QLatin1Char(' ') + ribbon.metric);
        setAccessibleName(names.join(QStringLiteral(", ")));
    }

    // Asks for the width of all items side by side: at an infinite width nothing wraps and nothing
    // is cut. The height comes from the row count of the last resize instead, since only the real
    // width tells how many rows there are.
    QSize sizeHint() const override
    {
        const QList<SignalRibbonChart::LegendItem> items
            = SignalRibbonChart::legendItems(m_ribbons, std::numeric_limits<double>::infinity(), &m_metricLines);
        return QSize(items.isEmpty() ? 0 : int(std::ceil(items.last().end())), rowsHeight());
    }
    // A least width of 0 lets the layout press the legend narrower than one row, and resizeEvent
    // then wraps it.
    QSize minimumSizeHint() const override { return QSize(0, rowsHeight()); }

protected:
    void resizeEvent(QResizeEvent*) override
    {
        m_items = SignalRibbonChart::legendItems(m_ribbons, width(), &m_metricLines);
        const int rows = m_items.isEmpty() ? 1 : m_items.last().row + 1;
        // The height hint depends on the row count, so the layout is asked again only when that
        // count changes and not on every change of width. An empty legend counts as one row.
        if (rows != m_rows) {
            m_rows = rows;
            updateGeometry();
        }
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const int rowHeight = SignalRibbonChart::legendRowHeight;
        // Items and ribbons run in step, one item per ribbon in the same order, so one index
        // serves m_items, m_ribbons and m_metricLines. Until the first resize there are no items
        // and nothing is drawn.
        for (qsizetype i = 0; i < m_items.size(); ++i) {
            const SignalRibbon& ribbon = m_ribbons[i];
            const SignalRibbonChart::LegendItem& item = m_items[i];
            const double top = item.row * rowHeight;
            const double mid = top + rowHeight / 2.0;
            QPen pen(RibbonPalette::color(ribbon), 2, Qt::SolidLine, Qt::FlatCap);
            if (ribbon.owner == SignalRibbon::Owner::them)
                pen.setDashPattern({2.5, 1.5}); // 5 on, 3 off at a width of 2
            painter.setPen(pen);
            painter.drawLine(QPointF(item.x, mid), QPointF(item.x + SignalRibbonChart::legendSwatchWidth, mid));
            painter.setFont(SignalRibbonChart::legendOwnerFont());
            painter.setPen(Vitrel::Palette::textPrimary);
            painter.drawText(QRectF(item.ownerX, top, item.metricX - item.ownerX, rowHeight),
                Qt::AlignLeft | Qt::AlignVCenter, ownerWord(ribbon.owner));
            painter.setFont(SignalRibbonChart::legendMetricFont());
            painter.setPen(Vitrel::Palette::textTertiary);
            m_metricLines[size_t(i)].draw(painter, QRectF(item.metricX, top, item.metricWidth + 1, rowHeight),
                Qt::AlignLeft | Qt::AlignVCenter, item.metric);
        }
    }

private:
    int rowsHeight() const { return m_rows * SignalRibbonChart::legendRowHeight; }

    QList<SignalRibbon> m_ribbons;
    QList<SignalRibbonChart::LegendItem> m_items;
    // Each ribbon's measure as measured, cut and shaped, kept between layouts and paints.
    mutable std::vector<VitrelUI::KeptLine> m_metricLines;
    int m_rows = 1;
};

// A click does not flip m_on by itself. The chart's click handler changes the shared setting, and
// setOn is called from refreshTrend with the value found there.
class TrendButton : public QAbstractButton
{
public:
    explicit TrendButton(QWidget* parent)
        : QAbstractButton(parent)
    {
        setCursor(Qt::PointingHandCursor);
        VitrelUI::FocusMark::install(this, Vitrel::Radius::tick);
        setToolTip(QStringLiteral("A display-only moving average. Turn it off to see every reading as measured."));
        setAccessibleName(QStringLiteral("Trend line"));
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

    // The accessible name stays the same in both states, so the description has to carry the on or
    // off.
    void setOn(bool on)
    {
        m_on = on;
        setText(on ? QStringLiteral("Trend on") : QStringLiteral("Trend off"));
        setAccessibleDescription(on ? QStringLiteral("On") : QStringLiteral("Off"));
        updateGeometry();
        update();
    }

    QSize sizeHint() const override
    {
        const QFontMetricsF metrics(font());
        // Measures both labels and takes the wider, so that the button keeps its width when it is
        // switched and the header row does not shift.
        const double textWidth = std::max(metrics.horizontalAdvance(QStringLiteral("Trend off")),
            metrics.horizontalAdvance(QStringLiteral("Trend on")));
        // Across: 10 of padding, a dot of 6, a gap of 6, the text, 10 of padding. paintEvent uses
        // the same figures, with its text starting at 22, so the two must change together.
        return QSize(int(std::ceil(10 + 6 + 6 + textWidth + 10)), int(std::ceil(metrics.height() + 10)));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        VitrelPaint::fillAndStrokeInside(
            painter, QRectF(rect()), Vitrel::Radius::tick, Qt::transparent, Vitrel::Palette::strokeStrong);
        const double mid = height() / 2.0;
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_on ? Vitrel::Palette::accent : Vitrel::Palette::textQuaternary);
        painter.drawEllipse(QPointF(10 + 3, mid), 3, 3);
        painter.setPen(m_on ? Vitrel::Palette::textSecondary : Vitrel::Palette::textTertiary);
        painter.setFont(font());
        painter.drawText(QRectF(10 + 6 + 6, 0, width() - 22, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
    }

private:
    bool m_on = true;
};

class ExactValuesToggle : public QAbstractButton
{
public:
    explicit ExactValuesToggle(QWidget* parent)
        : QAbstractButton(parent)
    {
        setCursor(Qt::PointingHandCursor);
        VitrelUI::FocusMark::install(this, Vitrel::Radius::tick);
        setFont(Vitrel::Typography::label(11.5, QFont::Medium));
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        // Gives the button its first text by the same path as later changes. It comes after
        // setFont because the size hint is measured in that font.
        setOpen(false);
    }

    void setOpen(bool open)
    {
        m_open = open;
        setText(open ? QStringLiteral("Hide exact values") : QStringLiteral("Exact values"));
        updateGeometry();
        update();
    }

    // Measures the current text only, so the width differs between open and closed; that is why
    // setOpen calls updateGeometry. The 10 for the chevron and the 6 for the gap make up the 16 at
    // which paintEvent starts the text.
    QSize sizeHint() const override
    {
        const QFontMetricsF metrics(font());
        return QSize(int(std::ceil(10 + 6 + metrics.horizontalAdvance(text()))), int(std::ceil(metrics.height() + 4)));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        VitrelPaint::symbol(painter, m_open ? QStringLiteral("chevron.down") : QStringLiteral("chevron.right"),
            QRectF(0, height() / 2.0 - 5, 10, 10), Vitrel::Palette::textTertiary, 1.5);
        painter.setPen(Vitrel::Palette::textTertiary);
        painter.setFont(font());
        painter.drawText(QRectF(16, 0, width() - 16, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
    }

private:
    bool m_open = false;
};

// The rows of the exact values, painted from the playback as they come on screen: a playback of any
// length opens at once and keeps nothing per row. It scrolls by itself, header and rows together, so
// no row lies past the tallest a widget may be.
class ExactValuesTable : public QAbstractScrollArea
{
public:
    // The playback is held by reference and read again at each paint, while the header texts are
    // worked out once, here.
    ExactValuesTable(const SceneSignalPlayback& playback, QWidget* parent)
        : QAbstractScrollArea(parent)
        , m_playback(playback)
        , m_header(SignalRibbonChart::tableHeader(playback))
    {
        // The frame comes from the style sheet that the chart sets when it opens the table.
        setFrameShape(QFrame::NoFrame);
        setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        viewport()->setAutoFillBackground(false);
        // One press of an arrow key moves the table by one row of values.
        verticalScrollBar()->setSingleStep(rowHeight(false));
        setObjectName(QStringLiteral("exactValues"));
        setAccessibleName(QStringLiteral("Exact values"));
        // The rows cover the table: the ring goes over them.
        VitrelUI::FocusMark::install(this, Vitrel::Radius::tick, viewport());
    }

    // All value rows share one height, which lets contentHeight and paintEvent find a row by
    // arithmetic and not from a list of positions. The 10 is the space above and below the text
    // together.
    static int rowHeight(bool header)
    {
        const QFont font = header ? headerFont() : valueFont();
        return int(std::ceil(QFontMetricsF(font).height() + 10));
    }

    // The height of the header and every row, held within what a scroll bar can count.
    int contentHeight() const
    {
        const qint64 height = rowHeight(true) + qint64(rowHeight(false)) * m_playback.pointCount();
        return int(std::min<qint64>(height, std::numeric_limits<int>::max()));
    }

    // The scroll bar action a key asks for; none for a key the table leaves to others.
    static std::optional<QAbstractSlider::SliderAction> action(const QKeyEvent* key)
    {
        // The keypad modifier is let through because Qt sets it for keys on the numeric pad, and
        // for the arrow keys on macOS. With Shift, Ctrl or another modifier held, the key is not
        // the table's.
        if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return std::nullopt;
        switch (key->key()) {
        case Qt::Key_Up:
            return QAbstractSlider::SliderSingleStepSub;
        case Qt::Key_Down:
            return QAbstractSlider::SliderSingleStepAdd;
        case Qt::Key_PageUp:
            return QAbstractSlider::SliderPageStepSub;
        case Qt::Key_PageDown:
            return QAbstractSlider::SliderPageStepAdd;
        case Qt::Key_Home:
            return QAbstractSlider::SliderToMinimum;
        case Qt::Key_End:
            return QAbstractSlider::SliderToMaximum;
        default:
            return std::nullopt;
        }
    }

protected:
    // Accepting a ShortcutOverride makes Qt deliver the key as an ordinary press and not as a
    // shortcut, and keyPressEvent then scrolls by it. Both ask action(), so the keys claimed here
    // are the very keys handled there.
    bool event(QEvent* event) override
    {
        // The reveal's own keys (the arrows step it) wait while the table scrolls by them.
        if (event->type() == QEvent::ShortcutOverride && action(static_cast<QKeyEvent*>(event))) {
            event->accept();
            return true;
        }
        return QAbstractScrollArea::event(event);
    }

    void keyPressEvent(QKeyEvent* event) override
    {
        if (const auto step = action(event)) {
            verticalScrollBar()->triggerAction(*step);
            return;
        }
        QAbstractScrollArea::keyPressEvent(event);
    }

    // The rows are painted and not child widgets, so the scroll area cannot work out its range by
    // itself. Content of 500 in a viewport of 180 gives a range of 0 to 320; content that fits
    // gives 0, and the bar goes away.
    void resizeEvent(QResizeEvent* event) override
    {
        QAbstractScrollArea::resizeEvent(event);
        verticalScrollBar()->setPageStep(viewport()->height());
        verticalScrollBar()->setRange(0, std::max(0, contentHeight() - viewport()->height()));
    }

    // There are no child widgets to move, so scrolling is just a repaint at the bar's new value.
    void scrollContentsBy(int, int) override { viewport()->update(); }

    void paintEvent(QPaintEvent* event) override
    {
        QPainter painter(viewport());
        // The scroll value turned into an offset: scrolled down by 100, the header's top lies at
        // -100. The header moves away with the rows and is painted only while it reaches into the
        // area to be redrawn.
        const int top = -verticalScrollBar()->value();
        const int headerHeight = rowHeight(true), height = rowHeight(false);
        if (top + headerHeight > event->rect().top()) {
            painter.fillRect(QRect(0, top, viewport()->width(), headerHeight), Vitrel::Palette::surface);
            paintRow(painter, m_header, top, headerHeight, true);
        }
        const qint64 rowsTop = qint64(top) + headerHeight;
        // Only rows that touch the redrawn area are made into text. With a header of 24, rows of
        // 22 and a scroll value of 100, the rows begin at -76; an area from 0 to 177 then takes
        // rows 76 / 22 = 3 to 253 / 22 = 11. An area that begins in the header would give a
        // negative first row, which is raised to 0. An empty playback makes the last row -1, and
        // the loop does not run.
        const qint64 first = std::max<qint64>(0, (event->rect().top() - rowsTop) / height);
        const qint64 last = std::min<qint64>(m_playback.pointCount() - 1, (event->rect().bottom() - rowsTop) / height);
        for (qint64 i = first; i <= last; ++i)
            paintRow(
                painter, SignalRibbonChart::tableRow(m_playback, int(i)), int(rowsTop + i * height), height, false);
    }

private:
    static QFont headerFont() { return Vitrel::Typography::label(10.5, QFont::DemiBold); }
    static QFont valueFont() { return Vitrel::Typography::mono(10.5); }

    void paintRow(QPainter& painter, const QStringList& cells, int top, int height, bool header) const
    {
        const QFont font = header ? headerFont() : valueFont();
        const QFontMetricsF metrics(font);
        painter.setFont(font);
        painter.setPen(header ? Vitrel::Palette::textSecondary : Vitrel::Palette::textTertiary);
        // Made at the first header paint, one line per cell, and kept as long as the number of
        // cells stays the same. The member is mutable because painting is const.
        if (header && m_headerLines.size() != size_t(cells.size()))
            m_headerLines = std::vector<VitrelUI::KeptLine>(size_t(cells.size()));
        // Leaves 10 on either side. The first column gets 34 percent of the rest but at most 170,
        // and the others share what remains after a gap of 12 before each. A viewport of 620 with
        // five cells gives 600 inside, 170 for the first column and (600 - 170 - 48) / 4 = 95.5
        // for each other one, which ends the last column at 610. A lone column takes the whole
        // inner width.
        const double inner = viewport()->width() - 20;
        const int others = std::max<int>(1, int(cells.size()) - 1);
        const double first = std::min(170.0, cells.size() > 1 ? inner * 0.34 : inner);
        const double share = cells.size() > 1 ? (inner - first - 12.0 * others) / others : 0;
        double x = 10;
        for (int k = 0; k < cells.size(); ++k) {
            // In a very narrow table the gaps alone can use up the room and make the share
            // negative; the columns then get no width at all.
            const double w = k == 0 ? first : std::max(0.0, share);
            const QRectF box(x, top, w, height);
            if (header) {
                // The header names the service's measures: each is kept, measured by its start.
                VitrelUI::KeptLine& line = m_headerLines[size_t(k)];
                line.draw(painter, box, Qt::AlignLeft | Qt::AlignVCenter, line.fitted(cells[k], font, w).text);
            } else {
                painter.drawText(
                    box, Qt::AlignLeft | Qt::AlignVCenter, metrics.elidedText(cells[k], Qt::ElideRight, w));
            }
            x += w + 12;
        }
    }

    const SceneSignalPlayback& m_playback;
    QStringList m_header;
    mutable std::vector<VitrelUI::KeptLine> m_headerLines;
};

} // namespace

// legendItems measures with this font and RibbonLegend paints with it. If the two differed, the
// owner word would no longer fit the room reserved for it.
QFont SignalRibbonChart::legendOwnerFont()
{
    return Vitrel::Typography::label(11.5, QFont::DemiBold);
}

QFont SignalRibbonChart::legendMetricFont()
{
    return Vitrel::Typography::body(11.5);
}

// Places the items from left to right, wraps them into rows and cuts a measure that does not fit.
// The legend calls it for its size hint as well as for its layout, so both follow the same rules.
// A null kept is allowed; each text is then measured afresh.
QList<SignalRibbonChart::LegendItem> SignalRibbonChart::legendItems(
    const QList<SignalRibbon>& ribbons, double width, std::vector<VitrelUI::KeptLine>* kept)
{
    const QFontMetricsF ownerMetrics(legendOwnerFont());
    const QFont metricFont = legendMetricFont();
    QList<LegendItem> items;
    items.reserve(ribbons.size());
    int row = 0;
    double x = 0;
    for (qsizetype i = 0; i < ribbons.size(); ++i) {
        const SignalRibbon& ribbon = ribbons[i];
        VitrelUI::KeptLine own;
        // Uses the caller's line for this ribbon when there is one, else the local one. The local
        // line is declared inside the loop so that no text of one ribbon carries over to the next.
        VitrelUI::KeptLine& metric = kept && size_t(i) < kept->size() ? (*kept)[size_t(i)] : own;
        const double ownerWidth = ownerMetrics.horizontalAdvance(ownerWord(ribbon.owner));
        const double metricWidth = metric.natural(ribbon.metric, metricFont);
        const double fixed = legendSwatchWidth + legendInnerSpacing + ownerWidth + legendInnerSpacing;
        // Wraps when the whole item would pass the edge: at a width of 300, an item of 160 that
        // would start at 170 reaches 330 and goes to the start of the next row. The first item of
        // a row stays where it is, however wide, since a new row would give it no more room.
        if (x > 0 && x + fixed + metricWidth > width) {
            ++row;
            x = 0;
        }
        LegendItem item;
        item.row = row;
        item.x = x;
        item.ownerX = x + legendSwatchWidth + legendInnerSpacing;
        item.metricX = item.ownerX + ownerWidth + legendInnerSpacing;
        // Only the measure is cut, never the swatch or the owner word. In a row of 200 with the
        // measure starting at 80 there is room for 120, so a measure of 150 is fitted into 120;
        // one that starts past the edge gets 0.
        const double allowed = std::max(0.0, width - item.metricX);
        item.metricWidth = std::min(metricWidth, allowed);
        item.metric = metricWidth <= allowed ? metric.drawn(ribbon.metric, metricFont)
                                             : metric.fitted(ribbon.metric, metricFont, allowed).text;
        items.append(item);
        x = item.end() + legendItemSpacing;
    }
    return items;
}

// The playback, progress and height are set before the body runs, because the canvas made there
// reads the chart. The table of exact values is not made here but on first opening, by
// setShowsExact.
SignalRibbonChart::SignalRibbonChart(SceneSignalPlayback playback, double progress, double height, QWidget* parent)
    : QWidget(parent)
    , m_playback(std::move(playback))
    , m_progress(progress)
    , m_height(height)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(16);
    header->addWidget(new RibbonLegend(m_playback.ribbons, this), 0, Qt::AlignVCenter);
    header->addStretch(1);
    header->addSpacing(8);
    auto* trend = new TrendButton(this);
    trend->setFont(Vitrel::Typography::label(11.5, QFont::Medium));
    m_trendButton = trend;
    header->addWidget(trend, 0, Qt::AlignVCenter);
    // Without a long enough run of readings drawsTrend is false whatever the setting says, so the
    // switch would change nothing and is hidden.
    trend->setVisible(canSmooth());
    column->addLayout(header);

    m_canvas = new RibbonCanvas(*this, this);
    m_canvas->setAccessibleName(canvasDescription(m_playback));
    column->addWidget(m_canvas);

    auto* toggle = new ExactValuesToggle(this);
    m_exactToggle = toggle;
    column->addWidget(toggle, 0, Qt::AlignLeft);

    // Writes the opposite of the setting's present value, not of the button's own state, so the
    // two cannot drift apart.
    connect(trend, &QAbstractButton::clicked, this,
        [] { Settings::shared().setChartTrend(!Settings::shared().chartTrend()); });
    connect(toggle, &QAbstractButton::clicked, this, [this] { setShowsExact(!m_showsExact); });
    Settings::shared().follow(Settings::chartTrendKey, this, [this] { refreshTrend(); });
    // Gives the button its first text and state. It has to come after the canvas is made, since
    // refreshTrend also repaints the canvas.
    refreshTrend();
}

// Skips the repaint when the value is exactly the same. Only the canvas is updated, as the legend
// and the table do not depend on the progress.
void SignalRibbonChart::setProgress(double progress)
{
    if (progress == m_progress)
        return;
    m_progress = progress;
    m_canvas->update();
}

// True as soon as one ribbon has five readings in a row without a gap. A missing value sets the
// count back to 0: three readings, a gap and three more reach only 3 and do not qualify, though
// there are six. Runs are not added up across ribbons.
bool SignalRibbonChart::canSmooth(const SceneSignalPlayback& playback)
{
    for (const SignalRibbon& ribbon : playback.ribbons) {
        int run = 0;
        for (const auto& v : ribbon.values) {
            run = v ? run + 1 : 0;
            if (run >= 5)
                return true;
        }
    }
    return false;
}

bool SignalRibbonChart::canSmooth() const
{
    return canSmooth(m_playback);
}

// Asked again by the canvas at each paint, so a change of the setting needs no more than a repaint
// to take effect.
bool SignalRibbonChart::drawsTrend() const
{
    return canSmooth() && Settings::shared().chartTrend();
}

void SignalRibbonChart::refreshTrend()
{
    // The cast holds because the constructor stores a TrendButton in this member. The button shows
    // the setting itself, not whether a trend is drawn.
    static_cast<TrendButton*>(m_trendButton)->setOn(Settings::shared().chartTrend());
    m_canvas->update();
}

// The table exists only while it is open, so m_showsExact and m_table change together. Returning
// early on an unchanged state keeps a second call to open from adding a second table.
void SignalRibbonChart::setShowsExact(bool open)
{
    if (open == m_showsExact)
        return;
    m_showsExact = open;
    static_cast<ExactValuesToggle*>(m_exactToggle)->setOpen(open);
    if (open) {
        auto* table = new ExactValuesTable(m_playback, this);
        m_table = table;
        // A short table is as tall as its rows plus 2, for the border line of 1 at the top and at
        // the bottom. A longer one stops at 180 and scrolls.
        m_table->setFixedHeight(std::min(180, table->contentHeight() + 2));
        layout()->addWidget(m_table);
        // Shown now, not on the layout's next pass: Tab pressed right after the toggle finds it.
        if (isVisible())
            m_table->show();
        // Read right after the toggle that opened it, not at the end of the window.
        VitrelUI::FocusMark::placeInChain(m_exactToggle, m_table, VitrelUI::FocusMark::Anchor::rightAfterIt);
        // The rounded border drawn around the scroll area by its parent.
        m_table->setStyleSheet(QStringLiteral("QAbstractScrollArea { background: transparent; border: 1px solid %1; "
                                              "border-radius: %2px; }")
                                   .arg(Vitrel::Palette::stroke.name(QColor::HexArgb))
                                   .arg(Vitrel::Radius::tick));
    } else {
        // Deleting the widget also takes it out of the layout. The pointer is cleared at once, so
        // that it does not refer to a table that is gone.
        delete m_table;
        m_table = nullptr;
    }
}

QString SignalRibbonChart::canvasDescription(const SceneSignalPlayback& playback)
{
    // A set, because both owners can have a ribbon for the same measure and it should be named
    // once. The names come out sorted and not in ribbon order: measures B, A and B read as "A and
    // B".
    std::set<QString> metrics;
    for (const SignalRibbon& ribbon : playback.ribbons)
        metrics.insert(ribbon.metric);
    const QStringList names(metrics.begin(), metrics.end());
    return playback.title + QStringLiteral(". ") + names.join(QStringLiteral(" and "))
        + QStringLiteral(" for you and for them, across ") + QString::number(playback.pointCount())
        + QStringLiteral(" readings.");
}

// A reading without a time is named by its position, counted from 1, so index 0 becomes "Reading
// 1". A known time is shown in the user's time zone.
QString SignalRibbonChart::stamp(const std::optional<QDateTime>& when, int index)
{
    if (!when)
        return QStringLiteral("Reading %1").arg(index + 1);
    return LocaleDates::dayAndTime(when->toLocalTime());
}

// One cell for the time, then one per ribbon in playback order. tableRow builds its cells in the
// same order, and the table matches them by position alone, so the two must change together.
QStringList SignalRibbonChart::tableHeader(const SceneSignalPlayback& playback)
{
    QStringList cells {QStringLiteral("When")};
    for (const SignalRibbon& ribbon : playback.ribbons)
        cells.append(ownerWord(ribbon.owner) + QStringLiteral(" · ") + ribbon.metric);
    return cells;
}

// The timestamps and a ribbon's values may each be shorter than the playback; an index past their
// end is treated like a missing entry and gives "Reading n" or a dash. A reading of 0 is still a
// reading and shows as 0.0%, and 41.26 shows as 41.3%.
QStringList SignalRibbonChart::tableRow(const SceneSignalPlayback& playback, int index)
{
    QStringList cells {stamp(index < playback.timestamps.size() ? playback.timestamps[index] : std::nullopt, index)};
    for (const SignalRibbon& ribbon : playback.ribbons) {
        const auto value = index < ribbon.values.size() ? ribbon.values[index] : std::nullopt;
        cells.append(value ? QString::asprintf("%.1f%%", *value) : QStringLiteral("—"));
    }
    return cells;
}

} // namespace qv
