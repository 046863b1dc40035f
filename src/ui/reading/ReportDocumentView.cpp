/*
 * Lays a report out as one column: a masthead, then the parts the report has (anchors, summary
 * plates, action plan, measurements), then the scene cards and a footer. The RevealModel is the
 * one source of data: its change signals go through scheduleRebuild to rebuild, which throws the
 * old page away and builds a new one, so no section is updated in place. A change of page width
 * takes the same path, but only when it alters the column or the headline size. The long lists are
 * lazy: their rows are made by callbacks on scrolling, well after rebuild has returned, and stand
 * until then at an estimated height. Those callbacks read the view and its model, so both have to
 * outlive the page.
 */
#include "ui/reading/ReportDocumentView.h"

#include "core/design/VitrelValues.h"
#include "core/jobs/RelationshipContext.h"
#include "core/report/CinematicReport.h"
#include "core/reveal/RevealModel.h"
#include "ui/charts/SceneChartView.h"
#include "ui/design/BandChip.h"
#include "ui/design/Figure.h"
#include "ui/design/Hairline.h"
#include "ui/design/LazyRows.h"
#include "ui/design/PageScroll.h"
#include "ui/design/Plate.h"
#include "ui/design/PressableButton.h"
#include "ui/design/ReadingOrder.h"
#include "ui/design/Section.h"
#include "ui/design/SymbolView.h"
#include "ui/design/SystemLabel.h"
#include "ui/design/TextFace.h"
#include "ui/design/TickedLabel.h"
#include "ui/design/Vitrel.h"
#include "ui/design/VitrelPaint.h"
#include "ui/design/WrappedText.h"
#include "ui/dossier/DossierWidgets.h"
#include "ui/reading/ReadingStyle.h"

#include <cmath>
#include <limits>
#include <memory>

#include <QBoxLayout>
#include <QLocale>
#include <QPainter>
#include <QScrollArea>

namespace qv {

namespace {

using namespace Vitrel;
namespace W = DossierWidgets;

// sceneCard caps the chart at this height and SceneCardSizes counts on it for cards not yet made,
// so both follow from this one number.
constexpr int maximumChartHeight = 230;

// The dash is stored as UTF-8 bytes, which is why footer() decodes the text with fromUtf8; reading
// it as Latin-1 would garble it.
constexpr char footerText[] = "Every figure here is the server's own — nothing on this page is extrapolated";

// "Play the reveal" on an accent chip, with the play symbol in front.
class PlayButton : public VitrelUI::PressableButton
{
public:
    PlayButton()
    {
        setText(QStringLiteral("Play the reveal"));
        setObjectName(QStringLiteral("playButton"));
        setCursor(Qt::PointingHandCursor);
        // Fixed both ways, so a row neither stretches nor squeezes the button and paintFace gets
        // the room sizeHint worked out.
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

    QSize sizeHint() const override
    {
        const QFontMetricsF metrics(VitrelUI::SystemLabel::font(Typography::labelSm));
        // The sum follows paintFace from left to right: 14 of padding, the 9 point symbol, a gap
        // of 7, the text, 14 of padding. A text 80.3 wide gives 124.3, rounded up to 125 so that
        // its last letter is not cut. The height is 8 above and below the taller of text and
        // symbol. An offset changed in paintFace has to change here too.
        return QSize(int(std::ceil(14 + 9 + 7 + metrics.horizontalAdvance(text()) + 14)),
            int(std::ceil(8 + std::max(metrics.height(), 9.0) + 8)));
    }

protected:
    double focusRadius() const override { return Radius::chip; }

    void paintFace(QPainter& p, const QRectF& rect) override
    {
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(VitrelPaint::roundedRect(rect, Radius::chip), Palette::accent);
        const QRectF symbolBox(rect.left() + 14, rect.center().y() - 4.5, 9, 9);
        VitrelPaint::symbol(p, QStringLiteral("play.fill"), symbolBox, Palette::accentInk, 1.6);
        p.setFont(VitrelUI::SystemLabel::font(Typography::labelSm));
        p.setPen(Palette::accentInk);
        // The box starts after the symbol yet is as wide as the whole button, so it runs past the
        // right edge. With the text aligned left only its left edge matters, and the width from
        // sizeHint keeps the text itself inside.
        p.drawText(QRectF(symbolBox.right() + 7, rect.top(), rect.width(), rect.height()),
            Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());
    }
};

// One side of a split: the track across the whole width and the colour over the fraction of it.
class SplitBar : public QWidget
{
public:
    SplitBar(double fraction, const QColor& color)
        : m_fraction(fraction)
        , m_color(color)
    {
        setObjectName(QStringLiteral("splitBar"));
        setFixedHeight(4);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // The property holds the fraction as it was given; it is brought into range only when
        // painted, in fill().
        setProperty("fraction", fraction);
    }

    // The filled width over a track of `width`: the fraction held to 0…1, never under 1 point.
    static double fill(double fraction, double width)
    {
        // A fraction that is not finite counts as 0, so an infinite one draws the 1 point sliver
        // and not a full bar. Over a track of 200 points, 0.25 fills 50, 1.7 fills 200, and 0 or a
        // negative value fills 1.
        const double kept = std::isfinite(fraction) ? std::clamp(fraction, 0.0, 1.0) : 0.0;
        return std::max(1.0, kept * width);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(QRectF(rect()), Palette::trackInactive);
        p.fillRect(QRectF(0, 0, fill(m_fraction, width()), height()), m_color);
    }

private:
    double m_fraction;
    QColor m_color;
};

// The frame of a scene card's chart: 14 points of padding on a dimmed background, a hairline inside
// the edge.
class ChartFrame : public QWidget
{
public:
    explicit ChartFrame(QWidget* chart)
    {
        setObjectName(QStringLiteral("chartFrame"));
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(14, 14, 14, 14);
        layout->addWidget(chart);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), withOpacity(Palette::background, 0.55));
        p.setPen(QPen(Palette::hairline, Metrics::hairline));
        // A pen is centred on the line it follows, so the rectangle is drawn half a point in; on
        // the edge itself the outer half of the stroke would be clipped away.
        p.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    }
};

// "What was measured" may list thousands of analyzers: a row is made when it comes near the screen,
// with a hairline above every row but the first. Until then it takes a height estimated from the
// parts it will hold, measured once on rows of the design's own faces.
class MeasurementRows : public VitrelUI::LazyGrid
{
public:
    using Measurement = ReportDocumentView::Measurement;
    using MakeRow = std::function<QWidget*(const Measurement&)>;

    // The base class is initialised before m_list, so list.size() is read while the list is still
    // whole; the move comes after it.
    MeasurementRows(QList<Measurement> list, MakeRow makeRow)
        : LazyGrid(size_t(list.size()), 0, 0, 0, Making::nearScreen)
        , m_list(std::move(list))
        , m_makeRow(std::move(makeRow))
    {
        setObjectName(QStringLiteral("measurementRows"));
        releaseFarCells(0);
    }

protected:
    QWidget* makeCell(size_t index) override
    {
        QWidget* row = m_makeRow(m_list[qsizetype(index)]);
        if (index == 0)
            return row;
        // The hairline is part of the lower row's own cell, so it comes and goes with that row.
        // estimatedHeight adds its height under the same condition, index above 0.
        return W::stack(0, {new VitrelUI::Hairline, row});
    }

    // Adds up the parts measurementRow would put in this row. A part added there needs its share
    // here, or the page shifts when the real row replaces its estimate.
    int estimatedHeight(size_t index, int cellWidth) const override
    {
        const Sizes& sizes = Sizes::shared(m_makeRow);
        const Measurement& m = m_list[qsizetype(index)];
        double height = sizes.bare + (index > 0 ? sizes.hairline : 0) + (m.pair ? sizes.bars : 0);
        // In a cell 436 wide with characters 7 wide, 400 points hold 57 characters a line, so a
        // summary of 120 characters is taken as 3 lines. Each line break in the text counts as one
        // line more, and the total stops at cardLines. A very narrow cell still counts one
        // character a line, which keeps the division below from dividing by zero.
        if (m.summary && !m.summary->isEmpty()) {
            // The row's sides are padded by 18 points each.
            const double perLine = std::max(1.0, std::floor(std::max(1, cellWidth - 36) / sizes.charWidth));
            const double lines
                = std::min(std::ceil(double(m.summary->size()) / perLine) + double(m.summary->count(QLatin1Char('\n'))),
                    double(VitrelUI::WrappedText::cardLines));
            // sizes.summary was measured with a one-line summary, so it already holds the first
            // line and the gap above it; only the lines after the first are added.
            height += sizes.summary + std::max(0.0, lines - 1) * sizes.lineStep;
        }
        return int(std::ceil(height));
    }

private:
    struct Sizes
    {
        int bare = 0; // a row with its key and a figure
        int bars = 0; // what the split bars add
        int summary = 0; // what a one-line summary adds
        int hairline = 0;
        double lineStep = 0;
        double charWidth = 1;

        // The samples are built once in the life of the program, with the maker of whichever list
        // asks first; makers passed later are ignored. That holds only while all makers build rows
        // of the same look. The maker is used during the measuring and not kept.
        static const Sizes& shared(const MakeRow& makeRow)
        {
            static const Sizes sizes = [&makeRow] {
                const auto height = [&makeRow](const Measurement& m) {
                    // The sample row has no parent, so the unique_ptr is what deletes it.
                    // heightForWidth answers -1 for a widget whose height does not depend on its
                    // width, and then the size hint is used.
                    std::unique_ptr<QWidget> row(makeRow(m));
                    return row->heightForWidth(600) >= 0 ? row->heightForWidth(600) : row->sizeHint().height();
                };
                Sizes out;
                out.bare = height({QStringLiteral("x"), 1.0, std::nullopt, std::nullopt, false});
                // A row with a pair shows a figure just as the bare sample with its score does, so
                // the difference between the two is the split bars and their gap alone.
                out.bars
                    = height({QStringLiteral("x"), std::nullopt, std::pair(1.0, 1.0), std::nullopt, false}) - out.bare;
                out.summary = height({QStringLiteral("x"), 1.0, std::nullopt, QStringLiteral("x"), false}) - out.bare;
                out.hairline = VitrelUI::Hairline().sizeHint().height();
                const QFontMetricsF font(Typography::body(Typography::proseSm));
                // The 2 repeats the spacing that measurementRow passes to cardText for the
                // summary; the two have to change together.
                out.lineStep = font.height() + 2;
                // Never under 1, because estimatedHeight divides by it.
                out.charWidth = std::max(1.0, font.averageCharWidth());
                return out;
            }();
            return sizes;
        }
    };

    QList<Measurement> m_list;
    MakeRow m_makeRow;
};

bool present(const std::optional<QString>& text)
{
    // An absent text and an empty one count the same, so a caller may dereference the optional
    // right after this test. A text of blanks alone still counts as present.
    return text && !text->isEmpty();
}

using VitrelUI::LazyRows;
using VitrelUI::TextFace;

// What a scene card is expected to measure before it is made: a card with one-line texts, measured
// once on cards of the design's own faces, and the lines its own texts add.
class SceneCardSizes
{
public:
    using MakeCard = std::function<QWidget*(const CinematicScene&)>;

    // Measured on the first call, with that call's maker, and shared by every later page; the
    // maker is not used again. The first call therefore pays for building whole sample cards,
    // charts included, and the later ones only add numbers.
    static const SceneCardSizes& shared(const MakeCard& makeCard)
    {
        static const SceneCardSizes sizes(makeCard);
        return sizes;
    }

    // Tests the same conditions as sceneCard, part by part, including that an uncertainty note
    // needs both the scene's flag and a text. A section added to or dropped from the card has to
    // be added or dropped here as well.
    int estimate(const CinematicScene& scene, int cellWidth) const
    {
        // Texts wrap inside the card's padding, not over the whole cell; the floor of 1 keeps a
        // cell narrower than that padding from giving a zero or negative width.
        const int width = std::max(1, cellWidth - m_inset);
        constexpr int most = VitrelUI::WrappedText::cardLines;
        double height = m_bare + m_title.extra(scene.headline, width, most);
        if (present(scene.subhead))
            height += m_subhead + m_small.extra(*scene.subhead, width, most);
        if (present(scene.insight))
            height += m_insight + m_prose.extra(*scene.insight, width, most);
        if (present(scene.whyItMatters))
            height += m_why + m_small.extra(*scene.whyItMatters, width, most);
        if (scene.hasUncertainty() && present(scene.uncertaintyNote))
            height += m_uncertainty + m_small.extra(*scene.uncertaintyNote, width, most);
        if (!scene.evidenceRefs.isEmpty())
            height += m_evidence;
        return int(std::ceil(height));
    }

private:
    static constexpr int measuredWidth = 600;

    explicit SceneCardSizes(const MakeCard& makeCard)
    {
        const auto height = [&makeCard](const CinematicScene& scene) {
            std::unique_ptr<QWidget> card(makeCard(scene));
            return card->heightForWidth(measuredWidth) >= 0 ? card->heightForWidth(measuredWidth)
                                                            : card->sizeHint().height();
        };
        const QString x = QStringLiteral("x");
        CinematicScene bare;
        // One letter fits on one line at the measured width. The role and the band are filled in
        // as well, so the header row of the sample holds everything a header can hold.
        bare.headline = x;
        bare.storyRole = x;
        bare.confidenceBand = QStringLiteral("high");
        m_bare = height(bare);
        // The chart of the card measured draws whatever timeline the first report had; every card is
        // expected to take a chart at its full height.
        {
            std::unique_ptr<QWidget> card(makeCard(bare));
            const QWidget* chart = card->findChild<QWidget*>(QStringLiteral("sceneChart"));
            const int measured = chart ? chart->sizeHint().height() : 0;
            m_bare += maximumChartHeight - std::min(maximumChartHeight, measured);
        }
        const auto with = [&](auto field, std::optional<QString> text = QStringLiteral("x")) {
            CinematicScene scene = bare;
            scene.*field = std::move(text);
            return height(scene) - m_bare;
        };
        m_subhead = with(&CinematicScene::subhead);
        m_insight = with(&CinematicScene::insight);
        m_why = with(&CinematicScene::whyItMatters);
        m_uncertainty = with(&CinematicScene::uncertaintyNote);
        CinematicScene cited = bare;
        cited.evidenceRefs = QStringList {x};
        m_evidence = height(cited) - m_bare;
        m_inset = int(2 * Space::plate) + 24;
    }

    // The title and small faces repeat the fonts sceneCard gives the headline and its smaller
    // texts, and the prose face stands for the insight. Lines are counted with these, so a font
    // changed in sceneCard has to change here.
    TextFace m_title {Typography::title(19), 0};
    TextFace m_small {Typography::body(Typography::proseSm), 3};
    TextFace m_prose {Typography::body(Typography::prose), ReadingStyle::readingCopySpacing()};
    int m_bare = 0;
    int m_subhead = 0;
    int m_insight = 0;
    int m_why = 0;
    int m_uncertainty = 0;
    int m_evidence = 0;
    int m_inset = 0;
};

// The reading copy of a card: held to a card's lines, the rest on a click.
VitrelUI::WrappedText* cardCopy(const QString& text)
{
    VitrelUI::WrappedText* copy = ReadingStyle::readingCopy(text);
    copy->setMaximumLines(VitrelUI::WrappedText::cardLines);
    return copy;
}

// Works on its own copy of the key: "reply_time" is shown as "reply time", while the caller's
// string keeps its underscores.
QString spaced(QString key)
{
    return key.replace(QLatin1Char('_'), QLatin1Char(' '));
}

// The alignment belongs to the layout as a whole and places the row as one block in its parent.
// Passing {} leaves the layout filling the parent, which the rule beside "why it matters" relies
// on.
QBoxLayout* rowLayout(QWidget* parent, double spacing, Qt::Alignment alignment)
{
    auto* layout = new QHBoxLayout(parent);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(int(std::lround(spacing)));
    layout->setAlignment(alignment);
    return layout;
}

} // namespace

// The model is kept by address and not owned. The constructor does not read onPlay, which may be
// empty.
ReportDocumentView::ReportDocumentView(RevealModel& model, double width, std::function<void()> onPlay, QWidget* parent)
    : QWidget(parent)
    , m_model(&model)
    , m_width(width)
    , m_onPlay(std::move(onPlay))
    , m_outer(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("reportDocument"));
    m_outer->setContentsMargins(0, 44, 0, 44);
    m_outer->setSpacing(0);
    for (auto signal : {&RevealModel::reportChanged, &RevealModel::jobChanged, &RevealModel::metricsChanged,
             &RevealModel::timelineChanged})
        connect(m_model, signal, this, &ReportDocumentView::scheduleRebuild);
    // The first page is built directly and not queued, so the view has its content and its size as
    // soon as it is constructed.
    rebuild();
}

QScrollArea* ReportDocumentView::body(RevealModel& model, double width, std::function<void()> onPlay, QWidget* parent)
{
    return VitrelUI::pageScroll(new ReportDocumentView(model, width, std::move(onPlay)), parent);
}

double ReportDocumentView::columnWidth(double width)
{
    // Keeps 96 points free beside the column and stops at 760: a page of 700 gives 604, and one of
    // 856 or more gives 760. Below 96 the result is negative, which rebuild raises to 0.
    return std::min(width - 96, 760.0);
}

double ReportDocumentView::displaySize(double width)
{
    // Depends on the page width only through the column, so the headline stops growing once the
    // column has reached its 760 points.
    return Metrics::clamp(30, 4.4, 46, columnWidth(width));
}

// Keeps the order of metrics.names() and drops a name that has no score, pair or summary, even
// when it is marked degraded. The count in the section's note is therefore the number of rows
// listed. A summary that is there but empty still keeps its row, which then shows no text below
// the key.
QList<ReportDocumentView::Measurement> ReportDocumentView::measurements(const MetricsBag& metrics)
{
    QList<Measurement> out;
    for (const QString& name : metrics.names()) {
        Measurement measurement {name, metrics.score(name), metrics.pair(name), metrics.summary(name), false};
        if (!measurement.score && !measurement.pair && !measurement.summary)
            continue;
        measurement.degraded = metrics.isDegraded(name);
        out.append(measurement);
    }
    return out;
}

// Whole values print bare and others with two decimals: 3.0 gives "3", 0.456 gives "0.46" and
// 2.999 gives "3.00". NaN and the infinities are handled first; an infinity equals its own
// rounding and would otherwise be taken for a whole number.
QString ReportDocumentView::number(double value)
{
    if (std::isnan(value))
        return QStringLiteral("—");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("∞") : QStringLiteral("-∞");
    if (value == std::round(value)) {
        // 2^63 is exact in a double; whole values beyond the 64-bit range print without a fraction.
        if (std::abs(value) < 9223372036854775808.0)
            return QString::number(qint64(value));
        return QString::number(value, 'f', 0);
    }
    return QString::number(value, 'f', 2);
}

QString ReportDocumentView::measuredNote(qsizetype count)
{
    return QString::number(count) + (count == 1 ? QStringLiteral(" analyzer") : QStringLiteral(" analyzers"))
        + QStringLiteral(" reported on this thread.");
}

QString ReportDocumentView::evidenceLine(qsizetype count)
{
    return QString::number(count) + QStringLiteral(" evidence ")
        + (count == 1 ? QStringLiteral("reference") : QStringLiteral("references"));
}

QString ReportDocumentView::scenePosition(int position)
{
    // Positions count from 0 and are shown from 1, padded to two digits: 0 gives "01", 11 gives
    // "12". Longer numbers are not cut, so 99 gives "100".
    return QString::number(position + 1).rightJustified(2, QLatin1Char('0'));
}

void ReportDocumentView::setPageWidth(double width)
{
    if (width == m_width)
        return;
    // Widening a page from 1000 to 1200 leaves the column at 760 and the headline as it was, so
    // the page is kept along with the rows already made. Going from 700 to 800 changes the column
    // from 604 to 704 and builds the page again, at once.
    const bool sameColumn = columnWidth(width) == columnWidth(m_width) && displaySize(width) == displaySize(m_width);
    m_width = width;
    if (!sameColumn)
        rebuild();
}

// The model announces a loaded report as several changes in a row; one rebuild follows them all.
void ReportDocumentView::scheduleRebuild()
{
    if (m_rebuildPending)
        return;
    m_rebuildPending = true;
    // A queued call runs once control is back in the event loop, after the whole burst of signals.
    // With this as its context, Qt drops the call if the view is destroyed first.
    QMetaObject::invokeMethod(
        this, [this] { rebuild(); }, Qt::QueuedConnection);
}

void ReportDocumentView::rebuild()
{
    // Cleared before the building starts, so a change announced while the page is being made
    // queues another rebuild and is not lost.
    m_rebuildPending = false;
    if (m_page) {
        m_outer->removeWidget(m_page);
        m_page->hide();
        // Deleted later and not here, since a rebuild may have been set off from inside one of the
        // page's own widgets. removeWidget leaves the old page a visible child of the view, so it
        // has to be hidden as well or it would lie under the new one until then.
        m_page->deleteLater();
    }
    auto* column = W::stack(34);
    column->setObjectName(QStringLiteral("column"));
    // A width under 96 points leaves no column at all rather than a negative one.
    column->setFixedWidth(int(std::max(0.0, std::floor(columnWidth(m_width)))));
    // Without a report the masthead, the scene section and the footer are still built. anchorRow
    // and the action plan read the report without checking it, so the tests below have to stay in
    // front of them.
    const std::optional<CinematicReport>& report = m_model->report();

    W::add(column, masthead());
    if (report && !report->signalAnchors.isEmpty())
        W::add(column, anchorRow());
    for (QWidget* plate : summaryCards())
        W::add(column, plate);
    if (report && !report->actionPlan.isEmpty())
        W::add(column, actionPlan(report->actionPlan));
    if (const QList<Measurement> list = measurements(m_model->metrics()); !list.isEmpty())
        W::add(column, measurementSection(list));
    W::add(column, sceneList());
    W::add(column, footer());

    m_page = W::placed(column, true);
    m_outer->addWidget(m_page);
    // Made again as the report changes, the page would be read after everything else in the window.
    VitrelUI::ReadingOrder::place(m_page);
    updateGeometry();
}

QWidget* ReportDocumentView::masthead() const
{
    auto* masthead = W::stack(18);
    masthead->setObjectName(QStringLiteral("masthead"));

    auto* top = new QWidget;
    QBoxLayout* topRow = rowLayout(top, 6, Qt::AlignVCenter);
    topRow->addWidget(new VitrelUI::TickedLabel(QStringLiteral("The read")));
    topRow->addStretch(1);
    auto* play = new PlayButton;
    // The callback is copied into the connection. Calling an empty std::function throws, so a page
    // made without a callback has a button that does nothing when clicked.
    connect(play, &QAbstractButton::clicked, this, [onPlay = m_onPlay] {
        if (onPlay)
            onPlay();
    });
    topRow->addWidget(play);
    W::add(masthead, top);

    const std::optional<JobReport>& job = m_model->job();
    if (job && job->route) {
        const QString summary = job->route->summaryLine();
        auto* route = new QWidget;
        route->setObjectName(QStringLiteral("routeLine"));
        route->setAccessibleName(QStringLiteral("Read as: ") + summary);
        QBoxLayout* routeRow = rowLayout(route, 7, Qt::AlignVCenter | Qt::AlignLeft);
        routeRow->addWidget(new VitrelUI::SymbolView(symbol(job->route->track), 10, Palette::accent, true));
        auto* line = new VitrelUI::TextLine(summary);
        line->setTextFont(Typography::tracked(Typography::mono(Typography::labelSize), 0.4));
        line->setColor(Palette::accent);
        routeRow->addWidget(line, 1);
        W::add(masthead, route);
    }

    const std::optional<CinematicReport>& report = m_model->report();
    if (report && present(report->globalThesis)) {
        // The same size chooses both the font and its tracking. It is fixed when the page is
        // built, which is why setPageWidth compares displaySize as well as the column.
        const double size = displaySize(m_width);
        auto* thesis = W::text(*report->globalThesis,
            Typography::tracked(Typography::display(size), Typography::displayTracking(size)), Palette::textShell);
        thesis->setObjectName(QStringLiteral("thesis"));
        W::add(masthead, thesis);
    }

    auto* figures = new QWidget;
    figures->setObjectName(QStringLiteral("figures"));
    QBoxLayout* figureRow = rowLayout(figures, 26, Qt::AlignBottom | Qt::AlignLeft);
    // A count that is missing or 0 is left out rather than shown as 0, and the figures row may end
    // up empty. The messages are grouped the way the locale does it, such as 12,345; the insights
    // are printed as plain digits.
    if (job && job->messageCount && *job->messageCount >= 1)
        figureRow->addWidget(stat(QLocale().toString(*job->messageCount), QStringLiteral("messages")));
    if (report && report->declaredTotal() >= 1)
        figureRow->addWidget(stat(QString::number(report->declaredTotal()), QStringLiteral("insights")));
    W::add(masthead, figures);
    return masthead;
}

QWidget* ReportDocumentView::stat(const QString& value, const QString& label) const
{
    auto* stat = W::stack(3,
        {new VitrelUI::Figure(value, 21),
            new VitrelUI::SystemLabel(label, Palette::textTertiary, Typography::labelSm)});
    stat->setObjectName(QStringLiteral("stat"));
    return stat;
}

QWidget* ReportDocumentView::anchorRow() const
{
    // Copied, because the rows are made on scrolling, when the model may already hold another
    // report or none.
    const QStringList anchors = m_model->report()->signalAnchors;
    const auto make = [anchors](size_t i) {
        auto* row = W::row(11);
        W::add(row, W::pushedDown(W::mark(10, Metrics::hairline, Palette::cool), 9));
        W::add(row,
            W::cardText(anchors[qsizetype(i)], Typography::body(Typography::proseSm), Palette::textSecondary, 3), 1);
        return row;
    };
    // The estimate has to match the row made above: the same font, the same spacing of 3, and 21
    // points beside the text, the mark's 10 plus the gap of 11.
    QWidget* rows = W::lazyList(size_t(anchors.size()), 11, make,
        W::ListText {
            [anchors](size_t i) { return anchors[qsizetype(i)]; }, Typography::body(Typography::proseSm), 3, 21});
    auto* plate = new VitrelUI::Plate(rows, Palette::surface, false, withOpacity(Palette::cool, 0.22));
    return new VitrelUI::Section(QStringLiteral("What the read is anchored on"), std::nullopt, plate);
}

QList<QWidget*> ReportDocumentView::summaryCards() const
{
    QList<QWidget*> out;
    const std::optional<CinematicReport>& report = m_model->report();
    if (!report)
        return out;
    // The order here is the order on the page. The texts are references into the model's report,
    // good for the length of this call, and each one that is absent or empty leaves its plate out.
    const struct
    {
        const char* title;
        const std::optional<QString>& text;
        std::optional<QColor> edge;
    } plates[] = {
        {"The hard truth", report->hardTruth, withOpacity(Palette::caution, 0.3)},
        {"The arc", report->storyArc, std::nullopt},
        {"Also true", report->secondaryInsight, std::nullopt},
        {"What happens next", report->projection, withOpacity(Palette::cool, 0.26)},
    };
    for (const auto& plate : plates)
        if (present(plate.text))
            out.append(plateSection(QString::fromUtf8(plate.title), *plate.text, plate.edge));
    return out;
}

QWidget* ReportDocumentView::plateSection(const QString& title, const QString& text, std::optional<QColor> edge) const
{
    auto* plate = new VitrelUI::Plate(cardCopy(text), Palette::surface, false, edge);
    return new VitrelUI::Section(title, std::nullopt, plate);
}

QWidget* ReportDocumentView::actionPlan(const QStringList& steps) const
{
    const auto make = [steps](size_t i) {
        auto* row = W::row(14);
        auto* number = new VitrelUI::Figure(QString::number(i + 1), 15, Palette::accent);
        // A fixed width lines the steps' texts up under each other whatever the number of digits.
        // With the gap of 14 it makes the 34 points handed to the estimate below.
        number->setFixedWidth(20);
        W::add(row, number);
        W::add(row, cardCopy(steps[qsizetype(i)]), 1);
        return row;
    };
    QWidget* rows = W::lazyList(size_t(steps.size()), 14, make,
        W::ListText {[steps](size_t i) { return steps[qsizetype(i)]; }, Typography::body(Typography::prose),
            ReadingStyle::readingCopySpacing(), 34});
    return new VitrelUI::Section(QStringLiteral("Action plan"), std::nullopt, rows);
}

QWidget* ReportDocumentView::measurementSection(const QList<Measurement>& list) const
{
    // The maker holds this and runs whenever a row comes near the screen, so the rows may not
    // outlive the view.
    auto* rows = new MeasurementRows(list, [this](const Measurement& m) { return measurementRow(m); });
    auto* plate = new VitrelUI::Plate(rows, Palette::surface, false, std::nullopt, 0);
    auto* section = new VitrelUI::Section(QStringLiteral("What was measured"), measuredNote(list.size()), plate);
    section->setObjectName(QStringLiteral("measurements"));
    return section;
}

QWidget* ReportDocumentView::measurementRow(const Measurement& measurement) const
{
    auto* row = W::stack(9);
    row->setObjectName(QStringLiteral("measurement"));
    row->setProperty("key", measurement.key);
    // The 18 points on each side are the 36 that MeasurementRows::estimatedHeight takes off the
    // cell's width; change them together.
    W::layoutOf(row)->setContentsMargins(18, 13, 18, 13);

    auto* head = new QWidget;
    QBoxLayout* headRow = rowLayout(head, 12, Qt::AlignVCenter);
    headRow->addWidget(new VitrelUI::SystemLabel(spaced(measurement.key), Palette::textPrimary));
    if (measurement.degraded)
        headRow->addWidget(new VitrelUI::BandChip(QStringLiteral("degraded")));
    headRow->addStretch(1);
    std::optional<QString> figure;
    // A pair wins over a score when both are there. The pair 3 and 4.5 reads "3 · 4.50"; with
    // neither, the row has no figure.
    if (measurement.pair)
        figure = number(measurement.pair->first) + QStringLiteral(" · ") + number(measurement.pair->second);
    else if (measurement.score)
        figure = number(*measurement.score);
    if (figure) {
        auto* shown = new VitrelUI::Figure(*figure, 13, Palette::textSecondary);
        shown->setObjectName(QStringLiteral("figure"));
        headRow->addWidget(shown);
    }
    W::add(row, head);

    if (measurement.pair) {
        const auto [you, them] = *measurement.pair;
        // The larger of the two fills its bar and the other is drawn in proportion: 30 and 60 give
        // 0.5 and 1. The small floor keeps a pair of zeros from dividing by zero; both fractions
        // are then 0 and each bar shows its 1 point sliver.
        const double scale = std::max({you, them, 0.0001});
        auto* bars = new QWidget;
        bars->setObjectName(QStringLiteral("bars"));
        QBoxLayout* barRow = rowLayout(bars, 7, Qt::AlignVCenter);
        barRow->addWidget(new SplitBar(you / scale, Palette::you), 1);
        barRow->addWidget(new SplitBar(them / scale, Palette::them), 1);
        W::add(row, bars);
    }
    if (present(measurement.summary))
        W::add(
            row, W::cardText(*measurement.summary, Typography::body(Typography::proseSm), Palette::textSecondary, 2));
    return row;
}

QWidget* ReportDocumentView::sceneList() const
{
    // A report may narrate thousands of scenes: a card is made when it comes near the screen.
    const QList<CinematicScene> scenes = m_model->scenes();
    // The list of scenes is captured by value, so an index stays valid for the rows counted below
    // even after the model takes a new report. The timeline and the metrics are read from the
    // model at the moment a card is made.
    auto makeCard = [this, scenes](size_t index) -> QWidget* {
        auto* card = new VitrelUI::Plate(sceneCard(scenes[qsizetype(index)], int(index)), Palette::surface, true);
        card->setObjectName(QStringLiteral("sceneCard"));
        return card;
    };
    auto estimate = [this, scenes](size_t index, int cellWidth) {
        // Wraps the sample in the same kind of plate as makeCard does, so the padding around a
        // card is part of the measured height. The position 0 only fills the header's number.
        return SceneCardSizes::shared([this](const CinematicScene& scene) {
            return new VitrelUI::Plate(sceneCard(scene, 0), Palette::surface, true);
        }).estimate(scenes[qsizetype(index)], cellWidth);
    };
    auto* cards = new LazyRows(size_t(scenes.size()), 20, makeCard, estimate);
    cards->setObjectName(QStringLiteral("sceneCards"));
    // Each card draws a chart: a page read to its end keeps a few screenfuls of cards, not every one.
    cards->releaseFarCells(0);
    auto* section = new VitrelUI::Section(QStringLiteral("Every insight"), std::nullopt, cards);
    section->setObjectName(QStringLiteral("sceneList"));
    return section;
}

QWidget* ReportDocumentView::sceneCard(const CinematicScene& scene, int position) const
{
    auto* card = W::stack(14);

    auto* header = new QWidget;
    QBoxLayout* headRow = rowLayout(header, 10, Qt::AlignVCenter);
    headRow->addWidget(new VitrelUI::Figure(scenePosition(position), 13, Palette::accent));
    if (present(scene.storyRole))
        headRow->addWidget(
            new VitrelUI::SystemLabel(spaced(*scene.storyRole), Palette::textTertiary, Typography::labelSm));
    headRow->addStretch(1);
    if (present(scene.confidenceBand))
        headRow->addWidget(new VitrelUI::BandChip(*scene.confidenceBand));
    W::add(card, header);

    W::add(card, W::cardText(scene.headline, Typography::title(19), Palette::textShell));
    if (present(scene.subhead))
        W::add(card, W::cardText(*scene.subhead, Typography::body(Typography::proseSm), Palette::textSecondary, 3));

    // Drawn over the whole timeline, which for years of daily buckets makes it the costliest part of
    // the card; the card itself is made only near the screen.
    auto* chart = new SceneChartView(scene, m_model->timeline(), m_model->metrics(), std::nullopt, position, true,
        SceneChartView::defaultChartHeight);
    // SceneCardSizes looks the chart up by this name. Under another name it would take the chart
    // as 0 high and add the full 230 points to every estimate.
    chart->setObjectName(QStringLiteral("sceneChart"));
    chart->setMaximumHeight(maximumChartHeight);
    W::add(card, new ChartFrame(chart));

    if (present(scene.insight))
        W::add(card, cardCopy(*scene.insight));
    if (present(scene.whyItMatters)) {
        auto* why = new QWidget;
        why->setObjectName(QStringLiteral("whyItMatters"));
        QBoxLayout* whyRow = rowLayout(why, 11, {});
        whyRow->addWidget(ReadingStyle::verticalRule(withOpacity(Palette::accent, 0.55)));
        whyRow->addWidget(
            W::cardText(*scene.whyItMatters, Typography::body(Typography::proseSm), Palette::textSecondary, 3), 1);
        W::add(card, why);
    }
    // Needs both the flag and a text: a note on a scene that reports no uncertainty is not shown.
    if (scene.hasUncertainty() && present(scene.uncertaintyNote))
        W::add(card, W::cardText(*scene.uncertaintyNote, Typography::body(Typography::proseSm), Palette::caution));
    if (!scene.evidenceRefs.isEmpty())
        W::add(card,
            new VitrelUI::SystemLabel(
                evidenceLine(scene.evidenceRefs.size()), Palette::textTertiary, Typography::labelSm));
    return card;
}

QWidget* ReportDocumentView::footer() const
{
    auto* footer = W::stack(12,
        {new VitrelUI::Hairline,
            new VitrelUI::SystemLabel(QString::fromUtf8(footerText), Palette::textTertiary, Typography::labelSm)});
    footer->setObjectName(QStringLiteral("footer"));
    return footer;
}

} // namespace qv
