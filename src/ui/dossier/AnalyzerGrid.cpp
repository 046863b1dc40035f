/*
 * Lays out analyzer results as a grid of plates that one widget measures, places and paints
 * itself, without a child widget for each. Callers set the contents, then the positions to show: a
 * position indexes the contents, a shown index counts along m_shown. Placement takes real heights
 * where plates are measured and estimates elsewhere, and short slices queued on the event loop
 * replace the estimates bit by bit. Painting first measures what it is about to draw. Measures,
 * estimates and prepared drawings hold for one column width, so a new width makes them stale.
 */
#include "ui/dossier/AnalyzerGrid.h"

#include "core/design/SentenceCase.h"
#include "core/design/VitrelValues.h"
#include "core/insights/DossierFormat.h"
#include "ui/design/BreakRule.h"
#include "ui/design/FocusMark.h"
#include "ui/design/KeptLine.h"
#include "ui/design/LazyGrid.h"
#include "ui/design/ShownRect.h"
#include "ui/design/SplitBar.h"
#include "ui/design/SystemLabel.h"
#include "ui/design/Tooltip.h"
#include "ui/design/Vitrel.h"
#include "ui/design/VitrelPaint.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHelpEvent>
#include <QImage>
#include <QKeyEvent>
#include <QLayout>
#include <QMouseEvent>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextLayout>
#include <QToolTip>

namespace qv {

namespace {

using namespace Vitrel;

// Both plateHeight and prepared add up padding and gap, so a change to how one uses them must be
// made in the other too.
constexpr double padding = 16;
constexpr double gap = 11;
constexpr double symbolSize = 9;
// What one turn of the event loop may spend measuring plates before it leaves the rest to the next.
constexpr qint64 measureSliceMs = 8;

QFont titleFont()
{
    return VitrelUI::SystemLabel::font(Typography::labelSize);
}

QFont smallFont()
{
    return VitrelUI::SystemLabel::font(Typography::labelSm);
}

QFont proseFont()
{
    return Typography::body(Typography::proseSm);
}

QFont figureFont()
{
    return Typography::tracked(Typography::figure(26, QFont::Medium), -0.02 * 26);
}

double lineHeight(const QFont& font)
{
    // Rounded up to a whole number, so a line of 17.2 takes 18 and stacked lines do not overlap.
    return std::ceil(QFontMetricsF(font).height());
}

// The line heights of the plate's fonts, asked for thousands of times by each placement.
struct LineHeights
{
    double title;
    double prose;
    double figure;
    double small;
};

const LineHeights& lineHeights()
{
    // Measured on the first call and kept for the life of the program, which relies on the plate's
    // fonts staying the same.
    static const LineHeights heights {
        lineHeight(titleFont()), lineHeight(proseFont()), lineHeight(figureFont()), lineHeight(smallFont())};
    return heights;
}

double splitBarHeight()
{
    // A throwaway split bar is asked for its height once. It is a widget, so the first call must
    // come from the GUI thread.
    static const double height = VitrelUI::SplitBar(1, 1).sizeHint().height();
    return height;
}

// The lines of `text` wrapped at `width`, at most `limit` of them, the last cut with an ellipsis
// when the text goes on.
QStringList wrapped(const QString& sent, const QFont& font, double width, int limit)
{
    QStringList lines;
    const QString text = BreakRule::laidOut(sent);
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    while (lines.size() < limit) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(std::max(width, 1.0));
        lines.append(text.mid(line.textStart(), line.textLength()));
    }
    // One line more than the limit is tried just to learn whether text is left over. It has to
    // happen before endLayout closes the layout.
    const bool more = layout.createLine().isValid();
    layout.endLayout();
    if (more && !lines.isEmpty()) {
        const QFontMetricsF metrics(font);
        const QString ellipsis(QChar(0x2026));
        // Characters are cut from the end until the line and its ellipsis fit. In a width too
        // narrow for even the ellipsis, the loop stops at an empty text and the ellipsis stands
        // alone.
        QString last = lines.last().trimmed();
        while (!last.isEmpty() && metrics.horizontalAdvance(last + ellipsis) > width)
            last.chop(1);
        lines.last() = last + ellipsis;
    }
    for (QString& line : lines) {
        while (line.endsWith(QLatin1Char('\n')))
            line.chop(1);
    }
    return lines;
}

// The scroll area whose viewport holds `widget`; null when none.
QAbstractScrollArea* scrollAreaOf(const QWidget* widget)
{
    // The walk stops at the window. The viewport test passes over a scroll area that holds the
    // widget outside its scrolled part.
    for (QWidget* w = widget->parentWidget(); w; w = w->isWindow() ? nullptr : w->parentWidget()) {
        auto* candidate = qobject_cast<QAbstractScrollArea*>(w);
        if (candidate && candidate->viewport()->isAncestorOf(widget))
            return candidate;
    }
    return nullptr;
}

bool isOpenKey(const QKeyEvent* key)
{
    // Enter on the number pad carries the keypad modifier, which must not count as a held key.
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    return modifiers == Qt::NoModifier
        && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Space);
}

bool atEnd(const QAbstractScrollArea* area)
{
    // Without the test on the maximum, content that fits would count as scrolled to its end, its
    // value and maximum both being 0.
    const QScrollBar* bar = area ? area->verticalScrollBar() : nullptr;
    return bar && bar->maximum() > 0 && bar->value() == bar->maximum();
}

} // namespace

AnalyzerGrid::AnalyzerGrid(QWidget* parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setMouseTracking(true);
    setObjectName(QStringLiteral("analyzerGrid"));
    setAccessibleName(QStringLiteral("Analyzers"));
    // The grid draws the ring round its current plate itself.
    VitrelUI::FocusMark::install(this, Radius::card, false);
}

// The lists per analyzer are sized together because they share the position as index. The shown
// positions are cleared, as old ones could lie past the new end, so the grid stays empty until
// setShown is called. Resetting the estimated column makes knownHeight size its estimates anew.
void AnalyzerGrid::setAnalyzers(const QList<AnalyzerResult>& analyzers)
{
    m_contents.clear();
    m_contents.reserve(analyzers.size());
    for (const AnalyzerResult& analyzer : analyzers)
        m_contents.append(AnalyzerPlateContent::of(analyzer));
    m_measures.assign(size_t(analyzers.size()), Measure {});
    m_measured.assign(size_t(analyzers.size()), false);
    m_prepared.assign(size_t(analyzers.size()), Prepared {});
    m_estimatedColumn = -1;
    m_shown.clear();
    invalidatePlacement();
}

// Each entry must be a valid index into the contents. Measures and prepared drawings are kept by
// position, so filtering or sorting costs a new placement but no new measuring of plates already
// known.
void AnalyzerGrid::setShown(const QList<qsizetype>& positions)
{
    m_shown = positions;
    invalidatePlacement();
}

// No real width equals -1, so the next call of placement rebuilds. The slice is queued because
// newly shown plates may still stand at estimates.
void AnalyzerGrid::invalidatePlacement()
{
    m_placedWidth = -1;
    updateGeometry();
    update();
    scheduleMeasure();
}

int AnalyzerGrid::columnCount(double width) const
{
    return Metrics::gridColumns(width, minimumColumn, spacing);
}

// Wraps a plate's texts and stores its height for one column width at a time. Asking for another
// width drops the flags of all plates, so callers must not alternate between widths. The reference
// points into m_measures and holds until setAnalyzers replaces the entries.
const AnalyzerGrid::Measure& AnalyzerGrid::measure(qsizetype position, double columnWidth) const
{
    // Comparing doubles exactly works because callers use the same formula for the column, and the
    // QRectF of a plate gives back the width it was made with.
    if (columnWidth != m_measuredColumn) {
        std::fill(m_measured.begin(), m_measured.end(), false);
        m_measuredColumn = columnWidth;
    }
    Measure& m = m_measures[size_t(position)];
    if (m_measured[size_t(position)])
        return m;
    const AnalyzerPlateContent& c = m_contents.at(position);
    const double inner = columnWidth - 2 * padding;
    m.errorLines.clear();
    m.headlineLines.clear();
    if (c.value == AnalyzerPlateContent::Value::error)
        m.errorLines = wrapped(c.valueText, proseFont(), inner, 3);
    if (c.headline)
        m.headlineLines = wrapped(*c.headline, proseFont(), inner, 3);
    m.height = plateHeight(c, m.errorLines.size(), m.headlineLines.size());
    m_measured[size_t(position)] = true;
    return m;
}

// Adds up the heights in the order prepared stacks the parts, for measured and estimated line
// counts alike. The two must stay in step, or content would run past the plate's edge or leave a
// gap at its foot.
double AnalyzerGrid::plateHeight(const AnalyzerPlateContent& c, qsizetype errorLines, qsizetype headlineLines)
{
    const LineHeights& line = lineHeights();
    double height = padding + line.title;
    switch (c.value) {
    case AnalyzerPlateContent::Value::error:
        height += gap + double(errorLines) * line.prose;
        break;
    case AnalyzerPlateContent::Value::pair:
        height += gap + splitBarHeight();
        break;
    case AnalyzerPlateContent::Value::figure:
        height += gap + line.figure;
        break;
    case AnalyzerPlateContent::Value::measured:
        height += gap + line.small;
        break;
    }
    // Headline lines have 3 between them and none after the last: with a prose line of 18, two
    // lines take 2 * 21 - 3 = 39. The same 3 is taken back in prepared.
    if (c.headline)
        height += gap + double(headlineLines) * (line.prose + 3) - 3;
    if (c.confidence)
        height += gap + Metrics::hairline + gap + line.small;
    return std::ceil(height + padding);
}

// Gives the height placement uses without wrapping text for plates on a visible window: the
// measured height if it is known for this width, else a cheap guess from the length of the texts.
double AnalyzerGrid::knownHeight(qsizetype position, double columnWidth) const
{
    // A grid whose window is not on screen is being drawn into a picture, which shows every plate.
    if (!window()->isVisible())
        return measure(position, columnWidth).height;
    if (columnWidth == m_measuredColumn && m_measured[size_t(position)])
        return m_measures[size_t(position)].height;
    // Every placement asks for the estimates of thousands of plates; they are kept for the width.
    if (columnWidth != m_estimatedColumn) {
        // The value -1 marks a plate not yet estimated; real estimates are not negative, as they
        // include the padding.
        m_estimates.assign(m_contents.size(), -1);
        m_estimatedColumn = columnWidth;
    }
    double& estimate = m_estimates[size_t(position)];
    if (estimate >= 0)
        return estimate;
    // The lines of a text at the average width of a character, at most three as the plate shows.
    static const double charWidth = std::max(1.0, QFontMetricsF(proseFont()).averageCharWidth());
    const AnalyzerPlateContent& c = m_contents.at(position);
    // In a column of 332 with characters 7 wide, a line holds floor(300 / 7) = 42. A text of 100
    // characters then counts as ceil(2.38) = 3 lines, one of 200 is held to 3, and an empty one
    // counts as 1.
    const double perLine = std::max(1.0, std::floor((columnWidth - 2 * padding) / charWidth));
    const auto lines = [perLine](const QString& text) {
        return qsizetype(std::clamp(std::ceil(double(text.size()) / perLine), 1.0, 3.0));
    };
    estimate = plateHeight(
        c, c.value == AnalyzerPlateContent::Value::error ? lines(c.valueText) : 0, c.headline ? lines(*c.headline) : 0);
    return estimate;
}

// Measures whole rows from the top until one starts below `bottom` or the budget is spent; a
// negative budget means no limit. Returns whether any plate was new, after marking the placement
// stale.
bool AnalyzerGrid::measureDown(double bottom, qint64 budgetMs)
{
    const double w = width();
    const int columns = columnCount(w);
    const double column = std::max(0.0, (w - spacing * (columns - 1)) / columns);
    QElapsedTimer spent;
    spent.start();
    bool measured = false;
    double y = 0;
    for (qsizetype start = 0; start < m_shown.size() && y <= bottom; start += columns) {
        // Time counts once something new has been measured, so each call gets at least one new row
        // done if there is one. Without that, passing thousands of known rows could use up the
        // budget and the slices would never finish.
        if (budgetMs >= 0 && measured && spent.elapsed() >= budgetMs)
            break;
        double rowHeight = 0;
        const qsizetype end = std::min(m_shown.size(), start + columns);
        for (qsizetype i = start; i < end; ++i) {
            const qsizetype position = m_shown.at(i);
            measured = measured || !(column == m_measuredColumn && m_measured[size_t(position)]);
            rowHeight = std::max(rowHeight, measure(position, column).height);
        }
        y += rowHeight + spacing;
    }
    if (measured) {
        m_placedWidth = -1;
        updateGeometry();
    }
    return measured;
}

// Measures the rows that the current placement puts between the two edges. Real heights can then
// move other rows in, so callers repeat it until it returns false; each true result means at least
// one more plate is measured, so that ends.
bool AnalyzerGrid::measureBetween(double top, double bottom)
{
    const double w = width();
    const int columns = columnCount(w);
    const double column = std::max(0.0, (w - spacing * (columns - 1)) / columns);
    // The reference stays good through the loop below because measure does not rebuild the
    // placement; it is marked stale after the last use.
    const QList<QRectF>& rects = placement(w).rects;
    // Rounds up to count a short last row: 10 plates in 3 columns give (10 + 2) / 3 = 4 rows.
    const qsizetype rows = (rects.size() + columns - 1) / columns;
    // The first row whose bottom reaches `top`; rows stand in order down the grid.
    qsizetype lo = 0;
    qsizetype hi = rows;
    while (lo < hi) {
        const qsizetype mid = (lo + hi) / 2;
        // The first plate can speak for its row, as placement gives all plates of a row the same
        // top and height. If all rows end above `top`, lo ends at `rows` and nothing is measured.
        if (rects.at(mid * columns).bottom() < top)
            lo = mid + 1;
        else
            hi = mid;
    }
    bool measured = false;
    for (qsizetype row = lo; row < rows && rects.at(row * columns).top() <= bottom; ++row) {
        const qsizetype end = std::min(m_shown.size(), (row + 1) * columns);
        for (qsizetype i = row * columns; i < end; ++i) {
            const qsizetype position = m_shown.at(i);
            // Asked before measure is called, since measure sets the flag this reads.
            measured = measured || !(column == m_measuredColumn && m_measured[size_t(position)]);
            measure(position, column);
        }
    }
    if (measured) {
        m_placedWidth = -1;
        updateGeometry();
    }
    return measured;
}

// One turn of the background work: remember what the user sees, measure, then have the scroll
// position corrected for the rows that changed height. The remembering must come first, because
// measuring makes the old placement stale.
void AnalyzerGrid::measureSlice()
{
    if (!isVisible() || width() <= 0)
        return;
    QAbstractScrollArea* area = scrollAreaOf(this);
    // The scroll bar may no longer stand at its end if a paint has changed the heights since, so
    // paintEvent leaves word in m_keepEnd. It is used up here.
    const bool keepEnd = m_keepEnd || atEnd(area);
    m_keepEnd = false;
    // What the user looks at is the first row that reaches into what is shown: it stays where it is
    // as the rows above it are measured.
    const QRect shown = VitrelUI::shownRect(*this);
    const int columns = columnCount(width());
    qsizetype anchor = -1;
    double anchorTop = 0;
    if (!shown.isEmpty()) {
        const QList<QRectF>& rects = placement(width()).rects;
        for (qsizetype i = 0; i < rects.size() && anchor < 0; i += columns) {
            if (rects.at(i).bottom() >= shown.top()) {
                anchor = i;
                anchorTop = rects.at(i).top();
            }
        }
    }
    bool measured = false;
    // What is shown first, then the rest in order from the top.
    while (!shown.isEmpty() && measureBetween(shown.top(), shown.bottom()))
        measured = true;
    // The call stands on the left of the || so that it runs even when the shown rows were new.
    measured = measureDown(std::numeric_limits<double>::infinity(), measureSliceMs) || measured;
    if (!measured)
        return;
    update();
    if (!area)
        return;
    // If the anchor row stood at 1200 and rows measured above it push it to 1260, the shift is 60.
    // A grid that was at its end passes no shift, so that it can stay at the end instead.
    const int shift = anchor >= 0 ? int(std::lround(placement(width()).rects.at(anchor).top() - anchorTop)) : 0;
    VitrelUI::LazyGrid::keepShownInPlace(*this, *area, keepEnd ? std::nullopt : std::optional(shift));
}

// Takes an index into m_shown, not a position in the contents, and it must be in range.
bool AnalyzerGrid::isMeasured(qsizetype shownIndex) const
{
    const int columns = columnCount(width());
    const double column = std::max(0.0, (width() - spacing * (columns - 1)) / columns);
    return column == m_measuredColumn && m_measured[size_t(m_shown.at(shownIndex))];
}

bool AnalyzerGrid::allMeasured() const
{
    const int columns = columnCount(width());
    const double column = std::max(0.0, (width() - spacing * (columns - 1)) / columns);
    // At a width not yet measured all flags belong to the old one, so just an empty grid counts as
    // done.
    if (column != m_measuredColumn)
        return m_shown.isEmpty();
    return std::all_of(m_shown.cbegin(), m_shown.cend(), [this](qsizetype p) { return m_measured[size_t(p)]; });
}

// Queues at most one slice at a time and goes on until all shown plates are measured. Queuing lets
// input and painting in between slices. A hidden grid ends the chain; the show event starts it
// again.
void AnalyzerGrid::scheduleMeasure()
{
    if (m_measurePending)
        return;
    m_measurePending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared first, or the call below that queues the next slice would return at once.
            m_measurePending = false;
            if (!isVisible() || width() <= 0)
                return;
            measureSlice();
            if (!allMeasured())
                scheduleMeasure();
        },
        Qt::QueuedConnection);
}

// Gives the rectangles in the order of m_shown, kept for the last width asked. A call with another
// width, as from heightForWidth, overwrites the same object, so a reference must not be held
// across one.
const AnalyzerGrid::Placement& AnalyzerGrid::placement(double width) const
{
    if (width == m_placedWidth)
        return m_placement;
    m_placement = {};
    const int columns = columnCount(width);
    const double column = std::max(0.0, (width - spacing * (columns - 1)) / columns);
    double y = 0;
    for (qsizetype start = 0; start < m_shown.size(); start += columns) {
        double rowHeight = 0;
        const qsizetype end = std::min(m_shown.size(), start + columns);
        for (qsizetype i = start; i < end; ++i)
            rowHeight = std::max(rowHeight, knownHeight(m_shown.at(i), column));
        // A second pass is needed because the row's height is known only after its tallest plate
        // has been seen.
        for (qsizetype i = start; i < end; ++i)
            m_placement.rects.append(QRectF((column + spacing) * double(i - start), y, column, rowHeight));
        y += rowHeight + spacing;
    }
    // The loop adds spacing after the last row too, which is taken off here.
    m_placement.height = m_shown.isEmpty() ? 0 : y - spacing;
    m_placedWidth = width;
    return m_placement;
}

QRectF AnalyzerGrid::plateRect(qsizetype shownIndex) const
{
    return placement(width()).rects.value(shownIndex);
}

// Returns a position in the contents, not a shown index. A point in the spacing between plates
// gives -1.
qsizetype AnalyzerGrid::positionAt(const QPointF& point) const
{
    const QList<QRectF>& rects = placement(width()).rects;
    for (qsizetype i = 0; i < rects.size(); ++i) {
        if (rects.at(i).contains(point))
            return m_shown.at(i);
    }
    return -1;
}

// A current plate that is filtered out is not forgotten: the first shown plate stands in for it,
// and it is current again once it is shown.
qsizetype AnalyzerGrid::current() const
{
    if (m_current >= 0 && m_shown.contains(m_current))
        return m_current;
    return m_shown.isEmpty() ? -1 : m_shown.first();
}

void AnalyzerGrid::setCurrent(qsizetype position)
{
    if (position == m_current)
        return;
    m_current = position;
    update();
}

// A QScrollArea asks for this rectangle when it brings a focused child into view, so it scrolls to
// the current plate and not to the grid as a whole.
QVariant AnalyzerGrid::inputMethodQuery(Qt::InputMethodQuery query) const
{
    if (query == Qt::ImCursorRectangle) {
        if (const qsizetype at = m_shown.indexOf(current()); at >= 0)
            return plateRect(at).toAlignedRect();
    }
    return QWidget::inputMethodQuery(query);
}

// Gives the shown index a key leads to, or nothing for keys the grid does not use for moving. At
// an edge it gives the same index back, so the key still counts as the grid's own.
std::optional<qsizetype> AnalyzerGrid::target(const QKeyEvent* key) const
{
    if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier || m_shown.isEmpty())
        return std::nullopt;
    const qsizetype count = m_shown.size();
    const qsizetype at = std::max<qsizetype>(0, m_shown.indexOf(current()));
    const qsizetype columns = std::max(1, columnCount(width()));
    switch (key->key()) {
    case Qt::Key_Left:
        return std::max<qsizetype>(0, at - 1);
    case Qt::Key_Right:
        return std::min(count - 1, at + 1);
    case Qt::Key_Up:
        return at >= columns ? at - columns : at;
    // With 7 plates in 3 columns, index 5 goes to min(6, 8) = 6, while index 6 is already in the
    // last row and stays.
    case Qt::Key_Down:
        // Down from a row above a short last row lands on the last plate.
        return at / columns < (count - 1) / columns ? std::min(count - 1, at + columns) : at;
    case Qt::Key_Home:
        return 0;
    case Qt::Key_End:
        return count - 1;
    default:
        return std::nullopt;
    }
}

void AnalyzerGrid::keyPressEvent(QKeyEvent* event)
{
    if (const std::optional<qsizetype> to = target(event)) {
        // The current plate changes before the scrolling, so that inputMethodQuery already reports
        // the new one.
        setCurrent(m_shown.at(*to));
        // A move by key shows where the keyboard is, and the plate it is on.
        VitrelUI::FocusMark::giveFocus(this, true);
        VitrelUI::FocusMark::showInScrollAreas(this);
        return;
    }
    // Focus nobody can see opens nothing.
    if (isOpenKey(event) && VitrelUI::FocusMark::shows(this) && current() >= 0) {
        // Holding the key down opens the plate once; the repeats are swallowed here rather than
        // passed on to the parent.
        if (!event->isAutoRepeat()) {
            m_current = current();
            Q_EMIT activated(m_current);
        }
        return;
    }
    QWidget::keyPressEvent(event);
}

int AnalyzerGrid::heightForWidth(int width) const
{
    return int(std::ceil(placement(width).height));
}

QSize AnalyzerGrid::sizeHint() const
{
    // Before the grid has a width, 800 stands in for it.
    const int w = width() > 0 ? width() : 800;
    return QSize(w, heightForWidth(w));
}

void AnalyzerGrid::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    updateGeometry();
    scheduleMeasure();
}

bool AnalyzerGrid::event(QEvent* event)
{
    if (event->type() == QEvent::Show)
        scheduleMeasure();
    // The window's own keys (the arrows, Return and Space of the reveal) wait while the grid has them.
    if (event->type() == QEvent::ShortcutOverride) {
        // Accepting the override makes Qt deliver the key as a normal press instead of firing a
        // shortcut. The test must match what keyPressEvent handles, or a key would be taken from
        // the window and then do nothing.
        const auto* key = static_cast<QKeyEvent*>(event);
        if (target(key) || (isOpenKey(key) && VitrelUI::FocusMark::shows(this))) {
            event->accept();
            return true;
        }
    }
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const qsizetype position = positionAt(help->pos());
        if (position < 0) {
            QToolTip::hideText();
            event->ignore();
            return true;
        }
        const AnalyzerPlateContent& c = m_contents.at(position);
        QString tip = c.tooltip;
        const QRectF rect = placement(width()).rects.at(m_shown.indexOf(position));
        // The warning symbol's box grown by 4 on each side, to make it easier to hit: 17 wide for
        // a symbol of 9. It follows the place prepared gives the symbol.
        const QRectF warning(rect.right() - padding - symbolSize - 4, rect.top() + padding - 4, symbolSize + 8,
            lineHeight(titleFont()) + 8);
        if (c.warningsTip && warning.contains(help->pos()))
            tip = *c.warningsTip;
        VitrelUI::Tooltip::show(help->globalPos(), tip, this);
        return true;
    }
    return QWidget::event(event);
}

void AnalyzerGrid::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const qsizetype position = positionAt(event->position());
    if (position >= 0) {
        setCurrent(position);
        Q_EMIT activated(position);
    }
}

void AnalyzerGrid::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // The density of what is painted on (a 2x picture of a 1x window draws at 2x), for the images.
    const QPaintDevice* target = p.paintEngine() ? p.paintEngine()->paintDevice() : nullptr;
    const double ratio = target ? target->devicePixelRatioF() : devicePixelRatioF();
    const QRectF exposed(event->rect());
    // What is painted is measured before it is placed, so no plate on screen ever stands at an
    // estimated height; the plates above it may still (a jump to the end of thousands of plates
    // measures only the end). Measured plates shorter than estimated bring more into the exposed
    // part, so this repeats until none is new.
    const bool keepEnd = atEnd(scrollAreaOf(this));
    bool measured = false;
    while (measureBetween(exposed.top(), exposed.bottom()))
        measured = true;
    if (measured) {
        // Kept from an earlier paint as well, since several paints can come before the queued
        // slice reads it.
        m_keepEnd = m_keepEnd || keepEnd;
        scheduleMeasure();
    }
    const Placement& placed = placement(width());
    for (qsizetype i = 0; i < placed.rects.size(); ++i) {
        const QRectF& rect = placed.rects.at(i);
        if (rect.bottom() < exposed.top())
            continue;
        if (rect.top() > exposed.bottom())
            break;
        const qsizetype position = m_shown.at(i);
        // The plate is as tall as its row, its content at the top.
        paintPlate(p, rect, position, measure(position, rect.width()), ratio);
    }
    if (VitrelUI::FocusMark::shows(this)) {
        if (const qsizetype at = m_shown.indexOf(current()); at >= 0 && at < placed.rects.size())
            VitrelUI::FocusMark::paint(p, placed.rects.at(at), Radius::card);
    }
}

// Draws a plate's background, border and, when it is not healthy, a caution strip 2 wide at the
// left, and keeps the image by size, offset, ratio and health. Plates that agree in these share
// one. The reference should be used at once, as a later call may clear the images.
const QImage& AnalyzerGrid::frame(const QRectF& local, bool healthy, double ratio) const
{
    const QString key = QString::number(local.x()) + QLatin1Char('/') + QString::number(local.y()) + QLatin1Char('/')
        + QString::number(local.width()) + QLatin1Char('/') + QString::number(local.height()) + QLatin1Char('/')
        + QString::number(ratio) + (healthy ? QLatin1Char('h') : QLatin1Char('f'));
    if (const auto found = m_frames.constFind(key); found != m_frames.cend())
        return *found;
    // Rows differ in height, so a screenful needs a handful of frames; a new width starts afresh.
    if (m_frames.size() >= 64)
        m_frames.clear();
    // The image runs from the pixel origin to the plate's far edge, with one spare pixel for the
    // antialiased border.
    QImage image(QSize(int(std::ceil(local.right() * ratio)) + 1, int(std::ceil(local.bottom() * ratio)) + 1),
        QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const double radius = Radius::card;
    p.fillPath(VitrelPaint::roundedRect(local, radius), Palette::surface);
    if (!healthy) {
        p.save();
        // The clip makes the square strip follow the plate's rounded corners.
        p.setClipPath(VitrelPaint::roundedRect(local, radius));
        p.fillRect(QRectF(local.left(), local.top(), 2, local.height()), Palette::caution);
        p.restore();
    }
    VitrelPaint::fillAndStrokeInside(p, local, radius, Qt::transparent, Palette::stroke, Metrics::hairline);
    p.end();
    return *m_frames.insert(key, image);
}

// Turns a plate's content into shaped texts and images placed relative to its top-left corner, so
// repaints and scrolling just draw them. It takes the wrapped lines from `m`, which must have been
// measured for the same column.
const AnalyzerGrid::Prepared& AnalyzerGrid::prepared(
    qsizetype position, double column, const Measure& m, double ratio) const
{
    Prepared& d = m_prepared[size_t(position)];
    // The pixel ratio matters just for the split bar's image, so a plate without one is kept when
    // the ratio changes.
    if (d.column == column && (d.bar.isNull() || d.barRatio == ratio))
        return d;
    d = Prepared {};
    d.column = column;
    const AnalyzerPlateContent& c = m_contents.at(position);
    // One line of text with its top-left at `at`, shaped once.
    const auto line = [&d](const QString& text, const QFont& font, const QColor& color, QPointF at) {
        Prepared::Text t {QStaticText(text), font, color, at};
        t.text.setTextFormat(Qt::PlainText);
        t.text.setPerformanceHint(QStaticText::AggressiveCaching);
        t.text.prepare(QTransform(), font);
        d.texts.push_back(std::move(t));
    };
    // A line fitted into `box` as VitrelPaint::fittedText fits it: only its drawn start measured, shrunk,
    // elided, centred vertically.
    const auto fitted
        = [&line](const QString& text, const QFont& font, const QColor& color, const QRectF& box, double minimumScale) {
              const QString drawn = VitrelUI::KeptLine::drawnStart(text);
              const VitrelPaint::FittedLine fit = VitrelPaint::fitLine(
                  font, drawn, QFontMetricsF(font).horizontalAdvance(drawn), box.width(), minimumScale);
              const QFontMetricsF metrics(fit.font);
              line(fit.text, fit.font, color, QPointF(box.left(), box.top() + (box.height() - metrics.height()) / 2));
          };

    // The height is 0 because just the left, right and top edges are used; `y` walks down from the
    // top.
    const QRectF inner(padding, padding, column - 2 * padding, 0);
    double y = inner.top();
    const double titleHeight = lineHeight(titleFont());
    double titleRight = inner.right();
    if (c.warningsTip) {
        d.warning = QRectF(inner.right() - symbolSize, y + (titleHeight - symbolSize) / 2, symbolSize, symbolSize);
        // The title gives up 17 on its right, the symbol's 9 and a space of 8, so the two do not
        // meet.
        titleRight -= symbolSize + 8;
    }
    fitted(Vitrel::sentenceCase(c.title), titleFont(), Palette::textSecondary,
        QRectF(inner.left(), y, titleRight - inner.left(), titleHeight), 0.8);
    y += titleHeight + gap;

    switch (c.value) {
    case AnalyzerPlateContent::Value::error:
        for (const QString& text : m.errorLines) {
            line(text, proseFont(), Palette::caution, QPointF(inner.left(), y));
            y += lineHeight(proseFont());
        }
        break;
    case AnalyzerPlateContent::Value::pair: {
        // The kit's split bar, drawn into an image at the screen's pixel ratio.
        VitrelUI::SplitBar bar(
            c.pair.you, c.pair.them, QStringLiteral("You"), QStringLiteral("Them"), DossierFormat::pairFormat(c.pair));
        bar.setFixedSize(int(inner.width()), int(splitBarHeight()));
        d.bar = QImage((QSizeF(bar.size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
        d.bar.setDevicePixelRatio(ratio);
        d.bar.fill(Qt::transparent);
        // Rendering without the window background keeps the image transparent around the bar. The
        // widget itself is never shown and goes away at the end of the case, leaving its picture.
        bar.render(&d.bar, QPoint(), QRegion(), QWidget::DrawChildren);
        d.barRatio = ratio;
        d.barAt = QPointF(inner.left(), y);
        y += splitBarHeight();
        break;
    }
    case AnalyzerPlateContent::Value::figure:
        fitted(c.valueText, figureFont(), Palette::textPrimary,
            QRectF(inner.left(), y, inner.width(), lineHeight(figureFont())), 0.6);
        y += lineHeight(figureFont());
        break;
    case AnalyzerPlateContent::Value::measured:
        fitted(c.valueText, smallFont(), Palette::textTertiary,
            QRectF(inner.left(), y, inner.width(), lineHeight(smallFont())), 0.8);
        y += lineHeight(smallFont());
        break;
    }
    if (!m.headlineLines.isEmpty()) {
        y += gap;
        for (const QString& text : m.headlineLines) {
            line(text, proseFont(), Palette::textSecondary, QPointF(inner.left(), y));
            y += lineHeight(proseFont()) + 3;
        }
        y -= 3;
    }
    if (c.confidence) {
        y += gap;
        d.ruleY = y;
        y += Metrics::hairline + gap;
        // Leaves room for the diamond that paintPlate draws. A square turned by 45 degrees is
        // about 1.41 times its side across, which fits into the 1.5 ticks kept here, and 8 more
        // separate it from the text.
        const double left = inner.left() + Metrics::signalTick * 1.5 + 8;
        fitted(*c.confidence, smallFont(), Palette::textTertiary,
            QRectF(left, y, inner.right() - left, lineHeight(smallFont())), 0.8);
    }
    return d;
}

void AnalyzerGrid::paintPlate(QPainter& p, const QRectF& rect, qsizetype position, const Measure& m, double ratio) const
{
    const AnalyzerPlateContent& c = m_contents.at(position);
    // The frame is drawn at the plate's own offset within a device pixel, then placed on whole pixels.
    const QPointF origin(std::floor(rect.left() * ratio) / ratio, std::floor(rect.top() * ratio) / ratio);
    // At a ratio of 2, a left edge of 100.3 gives an origin of floor(200.6) / 2 = 100, and the
    // frame is drawn 0.3 in from the image's edge. Whole device pixels keep the image from being
    // resampled and blurred.
    p.drawImage(origin, frame(rect.translated(-origin), c.healthy, ratio));

    const Prepared& d = prepared(position, rect.width(), m, ratio);
    const QPointF at = rect.topLeft();
    if (!d.warning.isEmpty())
        VitrelPaint::symbol(
            p, QStringLiteral("exclamationmark.triangle.fill"), d.warning.translated(at), Palette::warning, 1);
    for (const Prepared::Text& t : d.texts) {
        p.setFont(t.font);
        p.setPen(t.color);
        p.drawStaticText(at + t.at, t.text);
    }
    if (!d.bar.isNull())
        p.drawImage(at + d.barAt, d.bar);
    // Set when the plate has a confidence line. Its text was drawn with the others above; the rule
    // and the diamond are added here.
    if (d.ruleY >= 0) {
        const double left = rect.left() + padding;
        const double width = rect.width() - 2 * padding;
        const double y = rect.top() + d.ruleY;
        p.fillRect(QRectF(left, y, width, Metrics::hairline), Palette::hairline);
        const double rowY = y + Metrics::hairline + gap;
        const double rowHeight = lineHeight(smallFont());
        p.save();
        // Moves the origin to the diamond's centre so that the turn happens about it. The save and
        // restore keep this from shifting the plates painted next.
        p.translate(left + Metrics::signalTick * 0.75, rowY + rowHeight / 2);
        p.rotate(45);
        p.fillRect(QRectF(-Metrics::signalTick / 2, -Metrics::signalTick / 2, Metrics::signalTick, Metrics::signalTick),
            Palette::cool);
        p.restore();
    }
}

} // namespace qv
