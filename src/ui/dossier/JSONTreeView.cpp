/*
 * Turns the open part of a JSON outline into a flat list of rows ordered by y, then paints,
 * measures and hit-tests by binary search in that list. rows() lays out again when the width
 * differs from the last one, and relayout() forces this by setting the kept width to -1. Layout
 * recurses through the nodes, each step taking a y and returning the y below what it placed. Long
 * or broken texts enter with an estimated height, which paintEvent() has measureRows() replace
 * before it draws. Texts, labels and open state are keyed by node address and outlive a layout.
 */
#include "ui/dossier/JSONTreeView.h"

#include "core/design/SentenceCase.h"
#include "ui/design/BreakRule.h"
#include "ui/design/KeptLine.h"
#include "ui/design/SystemLabel.h"
#include "ui/design/TextReflow.h"
#include "ui/design/Vitrel.h"
#include "ui/design/VitrelPaint.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include <QLocale>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

namespace qv {

namespace {

using namespace Vitrel;
using Node = JSONOutline::Node;

constexpr double labelColumn = 150;
constexpr double columnGap = 16;
constexpr double indent = 12;
constexpr double chevronSpace = 13;
// Shared by measure() and drawText(): a plain text must wrap when painted just as it did when its
// height was taken.
constexpr int textFlags = Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop;

QFont labelFont()
{
    return VitrelUI::SystemLabel::font(Typography::labelSm);
}

QFont textFont()
{
    return Typography::body(Typography::proseSm);
}

QFont numberFont()
{
    return Typography::figure(Typography::proseSm, QFont::Normal);
}

double labelHeight()
{
    return std::ceil(QFontMetricsF(labelFont()).height());
}

// The widths at which a text's heights are kept: more than a layout asks for in turn.
constexpr int keptHeights = 8;
// Labels kept as lines at once: many screens of rows.
constexpr size_t keptLabels = 512;

// Where a value row's text starts, and how wide it is, in a tree `width` wide.
double textLeft(JSONTreeView::Row::Kind kind, double x)
{
    // At x = 12 a member's text starts at 12 + 150 + 16 = 178, beside its label, and an element's
    // at 26, clear of the 5-point dash painted at x.
    switch (kind) {
    case JSONTreeView::Row::Kind::memberValue:
        return x + labelColumn + columnGap;
    case JSONTreeView::Row::Kind::elementValue:
        return x + 14;
    default:
        return x;
    }
}

double textWidth(JSONTreeView::Row::Kind kind, double x, double width)
{
    // Deep nesting in a narrow tree can push the text's start past the right edge, so the width is
    // held at 1 or more.
    return std::max(width - textLeft(kind, x), 1.0);
}

// The height of a text not measured yet: its length over the letters an average line holds.
double estimatedHeight(const QString& text, const QFont& font, double width)
{
    // For example, 5000 letters averaging 7 points in a width of 350 make 50 to a line, so 100
    // lines. The inner limits keep the divisors at 1 or more, and an empty text still counts as
    // one line.
    const QFontMetricsF metrics(font);
    const double perLine = std::max(1.0, std::floor(width / std::max(1.0, metrics.averageCharWidth())));
    return std::ceil(std::max(1.0, std::ceil(double(text.size()) / perLine)) * metrics.height());
}

// False for an empty object or array, which gets its label row but no gap or indented block under
// it.
bool hasRows(const Node& node)
{
    return !node.children().empty() || node.hasMore();
}

QString moreLabel(const Node& node)
{
    // With 250 children in the source and 100 made, the label counts 150. The count is held at 0
    // or above.
    const qsizetype left = node.sourceCount() - qsizetype(node.children().size());
    return QStringLiteral("Show more (") + QLocale().toString(qint64(std::max<qsizetype>(left, 0)))
        + QStringLiteral(" not shown)");
}

} // namespace

// A value's text as the tree keeps it: read through the break rule once, its heights at the widths
// asked, and while it is on screen (when it is not plain) its shaped pieces.
struct JSONTreeView::Text
{
    QString shown;
    // A sound text short enough to measure with the rest of the layout, drawn as Qt draws any text.
    bool plain = true;
    // Where BreakRule::laidOut() ended the pieces of `shown`; handed to the shaper together with
    // the text.
    QList<qsizetype> pieceEnds;
    QFont font;
    // Pairs of width and height, oldest first. They stay when the shaped pieces are let go, so a
    // text once measured does not go back to an estimate at that width.
    QList<QPair<double, double>> heights;
    std::optional<TextReflow::Pieces> pieces;
    // The width the pieces are now broken to, or -1 when there are none. Drawing at another width
    // must break them again first.
    double piecesWidth = -1;
};

// A row's label as painted: sentence-cased once and kept fitted and shaped.
struct JSONTreeView::Label
{
    QString shown;
    VitrelUI::KeptLine line;
};

JSONTreeView::JSONTreeView(const JSONValue& value, QWidget* parent)
    : QWidget(parent)
    , m_outline(value)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setMouseTracking(true);
    // The root counts as open and decided from the start, and toggle() refuses it, so the top
    // level cannot be closed. These sets hold node addresses, so a node must stay where it is for
    // as long as the tree uses it.
    m_open.insert(&m_outline.root());
    m_decided.insert(&m_outline.root());
}

JSONTreeView::~JSONTreeView() = default;

const std::vector<JSONTreeView::Row>& JSONTreeView::rows(double width) const
{
    // One layout is kept, for one width. The returned reference is to the live list, so a call
    // with another width or a new page changes the rows under a caller that still holds it.
    if (width != m_laidOutWidth) {
        m_rows.clear();
        m_moreRows.clear();
        m_height = layOutNode(m_outline.root(), 0, 0, width);
        m_laidOutWidth = width;
    }
    return m_rows;
}

double JSONTreeView::layOutNode(Node& node, double x, double y, double width) const
{
    // Only a root can be a plain value here, since layOutChild() passes on containers alone. A
    // root value without a text makes no row and takes no height.
    if (!node.isContainer()) {
        if (const std::optional<QString> sent = node.text()) {
            const bool number = node.value().isNumber();
            QString text;
            bool measured = true;
            const double h
                = textHeight(node, *sent, textFont(), textWidth(Row::Kind::rootValue, x, width), &text, &measured);
            m_rows.push_back({Row::Kind::rootValue, &node, x, y, h, {}, text, number, false, measured});
            y += h;
        }
        return y;
    }
    m_outline.ensureLoaded(node);
    return layOutChildren(node, 0, x, y, width);
}

double JSONTreeView::layOutChildren(Node& node, size_t from, double x, double y, double width) const
{
    const bool isObject = node.value().isObject();
    for (size_t i = from; i < node.children().size(); ++i) {
        Node& child = *node.children()[i];
        // The test is on the child's index and not on `from`, so the first row of a later page is
        // also set apart from the row above it.
        if (i > 0) {
            if (isObject) {
                m_rows.push_back({Row::Kind::hairline, &child, x, y, Metrics::hairline, {}, {}, false, false});
                y += Metrics::hairline;
            } else {
                y += 8;
            }
        }
        y = layOutChild(child, x, y, width);
    }
    if (node.hasMore()) {
        // The 8-point gap is left out when no child stands above; layOutPage() takes back the same
        // gap. The row itself is 8 taller than its label, which is painted 4 down.
        y += node.children().empty() ? 0 : 8;
        const double h = labelHeight() + 8;
        // Taken before the push, when the size is the index the row is about to get.
        m_moreRows[&node] = m_rows.size();
        m_rows.push_back({Row::Kind::more, &node, x, y, h, moreLabel(node), {}, false, false});
        y += h;
    }
    return y;
}

bool JSONTreeView::layOutPage(const Node& node, qsizetype shown)
{
    // Without a layout, or without a "Show more" row for this node in it, there is nothing to
    // extend, and showMore() falls back to a full relayout.
    const auto found = m_moreRows.find(&node);
    if (m_laidOutWidth < 0 || found == m_moreRows.end())
        return false;
    const size_t at = found->second;
    const Row more = m_rows[at];
    m_moreRows.erase(found);
    // The rows below the page are set aside and put back moved by what the page takes.
    std::vector<Row> below(
        std::make_move_iterator(m_rows.begin() + qsizetype(at) + 1), std::make_move_iterator(m_rows.end()));
    m_rows.resize(at);
    // The new page starts where the gap above the old row began. Say that row ran from y 500 to
    // 522: layout resumes at 492, and if the page ends at 900, the rows below move by 900 - 522 =
    // 378.
    const double top = more.y - (shown > 0 ? 8 : 0);
    // The kept width is used, not the widget's, so the new rows match those already there. With
    // the rows below set aside, m_rows holds just the rows above, and these are what the auto-open
    // limit counts for nested nodes in the page.
    const double end = layOutChildren(*const_cast<Node*>(&node), size_t(shown), more.x, top, m_laidOutWidth);
    const double moved = end - (more.y + more.height);
    // Rows below change index as well as y, so each "Show more" row among them is entered in
    // m_moreRows again.
    for (Row& row : below) {
        row.y += moved;
        if (row.kind == Row::Kind::more)
            m_moreRows[row.node] = m_rows.size();
        m_rows.push_back(std::move(row));
    }
    m_height += moved;
    return true;
}

double JSONTreeView::layOutChild(Node& child, double x, double y, double width) const
{
    ++m_rowLayouts;
    const bool member = child.role() == Node::Role::member;
    if (child.isContainer()) {
        // Small trees come fully open; past the first few hundred rows nested nodes start closed.
        if (!m_decided.contains(&child)) {
            // Decided once per node, so a later layout does not reopen what the user closed. A
            // node reached with 399 rows before it opens, one with 400 starts closed; hairlines
            // count as rows.
            m_decided.insert(&child);
            if (int(m_rows.size()) < autoOpenRows)
                m_open.insert(&child);
        }
        const bool open = m_open.contains(&child);
        y += member ? 10 : 0;
        const double h = labelHeight();
        m_rows.push_back({member ? Row::Kind::memberContainer : Row::Kind::elementContainer, &child, x, y, h,
            child.label(), {}, false, open});
        y += h;
        // Children are made only for open nodes, which keeps a closed subtree from costing
        // anything until it is opened.
        if (open) {
            m_outline.ensureLoaded(child);
            if (hasRows(child)) {
                y += member ? 8 : 6;
                y = layOutNode(child, x + indent, y, width);
            }
        }
        return y + (member ? 10 : 0);
    }
    if (member) {
        const bool number = child.value().isNumber();
        QString shown;
        bool measured = true;
        // The row is as tall as the taller of label and text and has 9 points above and below: a
        // height of 18 moves y on by 36. Those margins lie outside the row's own y and height.
        const double h = std::max(labelHeight(),
            textHeight(child, child.text().value_or(QStringLiteral("\u2014")), number ? numberFont() : textFont(),
                textWidth(Row::Kind::memberValue, x, width), &shown, &measured));
        m_rows.push_back({Row::Kind::memberValue, &child, x, y + 9, h, child.label(), shown, number, false, measured});
        return y + 9 + h + 9;
    }
    QString text;
    bool measured = true;
    const double h = textHeight(child, child.text().value_or(QString()), textFont(),
        textWidth(Row::Kind::elementValue, x, width), &text, &measured);
    m_rows.push_back({Row::Kind::elementValue, &child, x, y, h, {}, text, false, false, measured});
    return y + h;
}

JSONTreeView::Text& JSONTreeView::textOf(const Node& node, const QString& sent) const
{
    // `sent` is read only on the first call for a node; later calls return the kept reading, so a
    // node's text must not change while the tree lives.
    std::unique_ptr<Text>& text = m_texts[&node];
    if (!text) {
        text = std::make_unique<Text>();
        BreakRule::Run run;
        QList<qsizetype> inserted;
        text->shown = BreakRule::laidOut(sent, run, &inserted, &text->pieceEnds);
        // All three must hold: nothing inserted, no piece ends, and at most 2000 units. A sound
        // text of 2001 units is therefore estimated first and drawn from pieces.
        text->plain = inserted.isEmpty() && text->pieceEnds.isEmpty() && sent.size() <= measuredAtOnce;
    }
    return *text;
}

double JSONTreeView::textHeight(
    const Node& node, const QString& sent, const QFont& font, double width, QString* shown, bool* measured) const
{
    Text& text = textOf(node, sent);
    text.font = font;
    *shown = text.shown;
    *measured = true;
    // Looked up before the plain test, so a long text measured earlier at this width comes back
    // with its real height and counts as measured. Widths are compared exactly.
    for (const auto& [w, h] : text.heights) {
        if (w == width)
            return h;
    }
    if (!text.plain) {
        *measured = false;
        return estimatedHeight(text.shown, font, width);
    }
    return measure(text, width);
}

double JSONTreeView::measure(Text& text, double width) const
{
    ++m_measurings;
    double height = 0;
    if (text.plain) {
        const QFontMetricsF metrics(text.font);
        // The height of 1e9 leaves the text room to wrap freely, so only the width limits it.
        height = std::ceil(metrics.boundingRect(QRectF(0, 0, width, 1e9), textFlags, text.shown).height());
    } else {
        // Shaping happens once and does not depend on the width; a new width only breaks the same
        // pieces into lines again.
        if (!text.pieces) {
            text.pieces.emplace();
            text.pieces->set(text.shown, text.pieceEnds, text.font);
        }
        height = std::ceil(text.pieces->breakLines(width, 0));
        text.piecesWidth = width;
    }
    // The height measured longest ago goes first, even if it was looked up since.
    if (text.heights.size() >= keptHeights)
        text.heights.removeFirst();
    text.heights.append({width, height});
    return height;
}

void JSONTreeView::keepShaped(const Node* node) const
{
    // A text already in the list only moves to the back, as its units are counted. The node must
    // have an entry in m_texts.
    const auto at = std::find(m_shaped.begin(), m_shaped.end(), node);
    if (at != m_shaped.end())
        m_shaped.erase(at);
    else
        m_shapedUnits += m_texts.at(node)->shown.size();
    m_shaped.push_back(node);
    // From the front, the texts painted longest ago are dropped until the sum fits: with 60,000
    // units held and 50,000 added, the first goes and 50,000 remain. The last one stays even if it
    // alone is over the bound, because the caller is about to draw it.
    while (m_shapedUnits > shapedUnits && m_shaped.size() > 1) {
        Text& text = *m_texts.at(m_shaped.front());
        text.pieces.reset();
        text.piecesWidth = -1;
        m_shapedUnits -= text.shown.size();
        m_shaped.pop_front();
    }
}

bool JSONTreeView::measureRows(const QRectF& area)
{
    // Brings the layout to the widget's current width first, as the text widths below are taken
    // from width().
    rows();
    auto it = std::lower_bound(
        m_rows.begin(), m_rows.end(), area.top(), [](const Row& row, double top) { return row.y + row.height < top; });
    // Rows below the ones measured move by what their texts turned out to take.
    double moved = 0;
    for (; it != m_rows.end(); ++it) {
        Row& row = *it;
        row.y += moved;
        // Once a height has changed, the loop must run on to the last row to move them all. If an
        // estimate of 400 turns out as 460, every row below goes down by 60. Rows that end up
        // below the area keep their estimate.
        if (row.y > area.bottom() && moved == 0)
            break;
        if (row.measured || row.y > area.bottom())
            continue;
        Text& text = *m_texts.at(row.node);
        const double measured = measure(text, textWidth(row.kind, row.x, width()));
        keepShaped(row.node);
        // The same lower limit as in layOutChild(): a member's row is never shorter than its
        // label.
        const double height = row.kind == Row::Kind::memberValue ? std::max(labelHeight(), measured) : measured;
        moved += height - row.height;
        row.height = height;
        row.measured = true;
    }
    m_height += moved;
    return moved != 0;
}

int JSONTreeView::estimatedRows() const
{
    return int(std::count_if(rows().begin(), rows().end(), [](const Row& row) { return !row.measured; }));
}

void JSONTreeView::relayout()
{
    // No width is negative, so the next rows() call builds the list anew. Kept texts, their
    // heights and the open set stay.
    m_laidOutWidth = -1;
    updateGeometry();
    update();
}

void JSONTreeView::toggle(const Node* node)
{
    if (!node || !node->isContainer() || node == &m_outline.root())
        return;
    // remove() returns false when the node was not in the set, that is, closed; then it is opened.
    if (!m_open.remove(node))
        m_open.insert(node);
    relayout();
}

void JSONTreeView::showMore(const Node* node)
{
    if (!node || !node->hasMore())
        return;
    // Counted before loading, since this is the index of the first child the new page adds.
    const qsizetype shown = qsizetype(node->children().size());
    m_outline.loadMore(*const_cast<Node*>(node));
    if (!layOutPage(*node, shown)) {
        relayout();
        return;
    }
    updateGeometry();
    update();
}

int JSONTreeView::labelMeasurings() const
{
    int count = m_droppedLabelMeasurings;
    for (const auto& [node, label] : m_labels)
        count += label->line.measurings();
    return count;
}

int JSONTreeView::heightForWidth(int width) const
{
    // This can leave the rows laid out for a width that is not the widget's own; the next rows()
    // without a width lays them out again, using the heights kept for each text.
    rows(width);
    return int(std::ceil(m_height));
}

QSize JSONTreeView::sizeHint() const
{
    // 480 stands in until the widget has a width.
    const int w = width() > 0 ? width() : 480;
    return QSize(w, heightForWidth(w));
}

QSize JSONTreeView::minimumSizeHint() const
{
    return QSize(0, 0);
}

void JSONTreeView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A change of height alone needs no new layout. That is the usual case after measuring, when
    // the widget is resized to the height its rows now take.
    if (double(width()) != m_laidOutWidth) {
        rows(width());
        updateGeometry();
    }
}

const JSONTreeView::Row* JSONTreeView::rowAt(const QPointF& point) const
{
    const std::vector<Row>& all = rows();
    // `<=` leaves a row's bottom edge to the next row, unlike the searches by area, which use `<`.
    // A point in a gap between rows or left of a row's indent finds nothing.
    auto it = std::lower_bound(
        all.begin(), all.end(), point.y(), [](const Row& row, double y) { return row.y + row.height <= y; });
    for (; it != all.end() && it->y <= point.y(); ++it) {
        if (point.y() >= it->y && point.y() < it->y + it->height && point.x() >= it->x)
            return &*it;
    }
    return nullptr;
}

void JSONTreeView::mouseReleaseEvent(QMouseEvent* event)
{
    // The pointer is into m_rows, which showMore() rebuilds, so the row must not be read after
    // that call.
    const Row* row = rowAt(event->position());
    if (!row || event->button() != Qt::LeftButton)
        return;
    if (row->kind == Row::Kind::memberContainer || row->kind == Row::Kind::elementContainer)
        toggle(row->node);
    else if (row->kind == Row::Kind::more)
        showMore(row->node);
}

void JSONTreeView::mouseMoveEvent(QMouseEvent* event)
{
    const Row* row = rowAt(event->position());
    const bool clickable = row
        && (row->kind == Row::Kind::memberContainer || row->kind == Row::Kind::elementContainer
            || row->kind == Row::Kind::more);
    setCursor(clickable ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void JSONTreeView::drawText(QPainter& p, const Row& row, const QRectF& exposed) const
{
    const double left = textLeft(row.kind, row.x);
    const double width = textWidth(row.kind, row.x, this->width());
    const auto found = m_texts.find(row.node);
    // A plain text goes into the same width and flags it was measured with.
    if (found == m_texts.end() || found->second->plain) {
        p.drawText(QRectF(left, row.y, width, row.height), textFlags, row.text);
        return;
    }
    // A text that is not plain is drawn from its pieces, only those the paint uncovers.
    Text& text = *found->second;
    // The pieces may have been let go by keepShaped(), or be broken for another width, since the
    // row was measured.
    if (!text.pieces || text.piecesWidth != width)
        measure(text, width);
    keepShaped(row.node);
    text.pieces->draw(p, QPointF(left, row.y), exposed);
}

void JSONTreeView::drawLabel(QPainter& p, const Row& row, const QRectF& rect, const QColor& color) const
{
    auto found = m_labels.find(row.node);
    if (found == m_labels.end()) {
        if (m_labels.size() >= keptLabels) {
            // Many screens of labels drawn: all are let go, and those in view made again.
            m_droppedLabelMeasurings = labelMeasurings();
            // The running count is taken before the clear, because labelMeasurings() adds up the
            // labels still held. It already includes the earlier dropped count, so it is assigned
            // and not added.
            m_labels.clear();
        }
        auto made = std::make_unique<Label>();
        made->shown = Vitrel::sentenceCase(row.label);
        found = m_labels.emplace(row.node, std::move(made)).first;
    }
    Label* label = found->second.get();
    const VitrelUI::KeptLine::Fit& fitted = label->line.fitted(label->shown, labelFont(), rect.width(), 0.8);
    p.save();
    p.setFont(fitted.font);
    p.setPen(color);
    label->line.draw(p, rect, int(Qt::AlignLeft | Qt::AlignVCenter) | Qt::TextSingleLine, fitted.text);
    p.restore();
}

void JSONTreeView::paintEvent(QPaintEvent* event)
{
    const QRectF exposed = QRectF(event->rect());
    // The texts on screen are measured now; the tree's height follows what they take.
    if (measureRows(exposed))
        updateGeometry();
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    const std::vector<Row>& all = rows();
    // Rows are in order of y: start at the first one that reaches into the exposed area.
    auto it = std::lower_bound(
        all.begin(), all.end(), exposed.top(), [](const Row& row, double top) { return row.y + row.height < top; });
    const double w = width();
    // The order by y lets the walk end at the first row that starts below the exposed area.
    for (; it != all.end() && it->y <= exposed.bottom(); ++it) {
        const Row& row = *it;
        switch (row.kind) {
        case Row::Kind::hairline:
            p.fillRect(QRectF(row.x, row.y, w - row.x, Metrics::hairline), Palette::hairline);
            break;
        case Row::Kind::memberValue: {
            // The label keeps to a strip one label high at the top of the row, so it stays level
            // with the first line of a value that wraps.
            drawLabel(p, row, QRectF(row.x, row.y, labelColumn, labelHeight()), Palette::textTertiary);
            p.setFont(row.isNumber ? numberFont() : textFont());
            p.setPen(row.isNumber ? Palette::textPrimary : Palette::readingCopy);
            drawText(p, row, exposed);
            break;
        }
        case Row::Kind::memberContainer:
        case Row::Kind::elementContainer: {
            VitrelPaint::symbol(p, row.open ? QStringLiteral("chevron.down") : QStringLiteral("chevron.right"),
                QRectF(row.x, row.y + (row.height - 9) / 2, 9, 9), Palette::textQuaternary, 1.3);
            const QColor color = row.kind == Row::Kind::elementContainer ? Palette::accent : Palette::textTertiary;
            // The label starts 13 in, past the 9-point chevron and a gap of 4, and gives up the
            // same 13 from its width.
            drawLabel(p, row, QRectF(row.x + chevronSpace, row.y, w - row.x - chevronSpace, row.height), color);
            break;
        }
        case Row::Kind::elementValue:
            p.fillRect(QRectF(row.x, row.y + 8, 5, Metrics::hairline), Palette::strokeStrong);
            p.setFont(textFont());
            p.setPen(Palette::textSecondary);
            drawText(p, row, exposed);
            break;
        case Row::Kind::rootValue:
            p.setFont(row.isNumber ? numberFont() : textFont());
            p.setPen(Palette::readingCopy);
            drawText(p, row, exposed);
            break;
        case Row::Kind::more:
            VitrelPaint::fittedText(
                p, QRectF(row.x, row.y + 4, w - row.x, labelHeight()), row.label, labelFont(), Palette::accent, 0.8);
            break;
        }
    }
}

} // namespace qv
