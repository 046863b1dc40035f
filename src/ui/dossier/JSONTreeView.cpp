#include "ui/dossier/JSONTreeView.h"

#include "core/design/SentenceCase.h"
#include "ui/design/BreakRule.h"
#include "ui/design/SystemLabel.h"
#include "ui/design/Vitrel.h"
#include "ui/design/VitrelPaint.h"

#include <algorithm>
#include <cmath>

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

double textHeight(const QString& text, const QFont& font, double width)
{
    const QFontMetricsF metrics(font);
    return std::ceil(metrics.boundingRect(QRectF(0, 0, std::max(width, 1.0), 1e9), textFlags, text).height());
}

bool hasRows(const Node& node)
{
    return !node.children().empty() || node.hasMore();
}

QString moreLabel(const Node& node)
{
    const qsizetype left = node.sourceCount() - qsizetype(node.children().size());
    return QStringLiteral("Show more (") + QLocale().toString(qint64(std::max<qsizetype>(left, 0)))
        + QStringLiteral(" not shown)");
}

} // namespace

JSONTreeView::JSONTreeView(const JSONValue& value, QWidget* parent)
    : QWidget(parent)
    , m_outline(value)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setMouseTracking(true);
    m_open.insert(&m_outline.root());
    m_decided.insert(&m_outline.root());
}

const std::vector<JSONTreeView::Row>& JSONTreeView::rows(double width) const
{
    if (width != m_laidOutWidth) {
        m_rows.clear();
        m_height = layOutNode(m_outline.root(), 0, 0, width);
        m_laidOutWidth = width;
    }
    return m_rows;
}

double JSONTreeView::layOutNode(Node& node, double x, double y, double width) const
{
    if (!node.isContainer()) {
        if (const std::optional<QString> sent = node.text()) {
            const QString text = BreakRule::laidOut(*sent);
            const double h = textHeight(text, textFont(), width - x);
            m_rows.push_back({Row::Kind::rootValue, &node, x, y, h, {}, text, node.value().isNumber(), false});
            y += h;
        }
        return y;
    }
    m_outline.ensureLoaded(node);
    const bool isObject = node.value().isObject();
    bool first = true;
    for (const auto& child : node.children()) {
        if (!first) {
            if (isObject) {
                m_rows.push_back({Row::Kind::hairline, child.get(), x, y, Metrics::hairline, {}, {}, false, false});
                y += Metrics::hairline;
            } else {
                y += 8;
            }
        }
        first = false;
        y = layOutChild(*child, x, y, width);
    }
    if (node.hasMore()) {
        y += first ? 0 : 8;
        const double h = labelHeight() + 8;
        m_rows.push_back({Row::Kind::more, &node, x, y, h, moreLabel(node), {}, false, false});
        y += h;
    }
    return y;
}

double JSONTreeView::layOutChild(Node& child, double x, double y, double width) const
{
    const bool member = child.role() == Node::Role::member;
    if (child.isContainer()) {
        // Small trees come fully open; past the first few hundred rows nested nodes start closed.
        if (!m_decided.contains(&child)) {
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
        const std::optional<QString> text = child.text();
        const bool number = child.value().isNumber();
        const QString shown = BreakRule::laidOut(text.value_or(QStringLiteral("\u2014")));
        const double valueWidth = width - x - labelColumn - columnGap;
        const double h = std::max(labelHeight(), textHeight(shown, number ? numberFont() : textFont(), valueWidth));
        m_rows.push_back({Row::Kind::memberValue, &child, x, y + 9, h, child.label(), shown, number, false});
        return y + 9 + h + 9;
    }
    const QString text = BreakRule::laidOut(child.text().value_or(QString()));
    const double h = textHeight(text, textFont(), width - x - 5 - 9);
    m_rows.push_back({Row::Kind::elementValue, &child, x, y, h, {}, text, false, false});
    return y + h;
}

void JSONTreeView::relayout()
{
    m_laidOutWidth = -1;
    updateGeometry();
    update();
}

void JSONTreeView::toggle(const Node* node)
{
    if (!node || !node->isContainer() || node == &m_outline.root())
        return;
    if (!m_open.remove(node))
        m_open.insert(node);
    relayout();
}

void JSONTreeView::showMore(const Node* node)
{
    if (!node)
        return;
    m_outline.loadMore(*const_cast<Node*>(node));
    relayout();
}

int JSONTreeView::heightForWidth(int width) const
{
    rows(width);
    return int(std::ceil(m_height));
}

QSize JSONTreeView::sizeHint() const
{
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
    if (double(width()) != m_laidOutWidth) {
        rows(width());
        updateGeometry();
    }
}

const JSONTreeView::Row* JSONTreeView::rowAt(const QPointF& point) const
{
    for (const Row& row : rows()) {
        if (point.y() >= row.y && point.y() < row.y + row.height && point.x() >= row.x)
            return &row;
    }
    return nullptr;
}

void JSONTreeView::mouseReleaseEvent(QMouseEvent* event)
{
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

void JSONTreeView::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    const std::vector<Row>& all = rows();
    const QRectF exposed = QRectF(event->rect());
    // Rows are in order of y: start at the first one that reaches into the exposed area.
    auto it = std::lower_bound(
        all.begin(), all.end(), exposed.top(), [](const Row& row, double top) { return row.y + row.height < top; });
    const double w = width();
    for (; it != all.end() && it->y <= exposed.bottom(); ++it) {
        const Row& row = *it;
        switch (row.kind) {
        case Row::Kind::hairline:
            p.fillRect(QRectF(row.x, row.y, w - row.x, Metrics::hairline), Palette::hairline);
            break;
        case Row::Kind::memberValue: {
            VitrelPaint::fittedText(p, QRectF(row.x, row.y, labelColumn, labelHeight()),
                Vitrel::sentenceCase(row.label), labelFont(), Palette::textTertiary, 0.8);
            p.setFont(row.isNumber ? numberFont() : textFont());
            p.setPen(row.isNumber ? Palette::textPrimary : Palette::readingCopy);
            const double left = row.x + labelColumn + columnGap;
            p.drawText(QRectF(left, row.y, w - left, row.height), textFlags, row.text);
            break;
        }
        case Row::Kind::memberContainer:
        case Row::Kind::elementContainer: {
            VitrelPaint::symbol(p, row.open ? QStringLiteral("chevron.down") : QStringLiteral("chevron.right"),
                QRectF(row.x, row.y + (row.height - 9) / 2, 9, 9), Palette::textQuaternary, 1.3);
            const QColor color = row.kind == Row::Kind::elementContainer ? Palette::accent : Palette::textTertiary;
            VitrelPaint::fittedText(p, QRectF(row.x + chevronSpace, row.y, w - row.x - chevronSpace, row.height),
                Vitrel::sentenceCase(row.label), labelFont(), color, 0.8);
            break;
        }
        case Row::Kind::elementValue:
            p.fillRect(QRectF(row.x, row.y + 8, 5, Metrics::hairline), Palette::strokeStrong);
            p.setFont(textFont());
            p.setPen(Palette::textSecondary);
            p.drawText(QRectF(row.x + 14, row.y, w - row.x - 14, row.height), textFlags, row.text);
            break;
        case Row::Kind::rootValue:
            p.setFont(row.isNumber ? numberFont() : textFont());
            p.setPen(Palette::readingCopy);
            p.drawText(QRectF(row.x, row.y, w - row.x, row.height), textFlags, row.text);
            break;
        case Row::Kind::more:
            VitrelPaint::fittedText(
                p, QRectF(row.x, row.y + 4, w - row.x, labelHeight()), row.label, labelFont(), Palette::accent, 0.8);
            break;
        }
    }
}

} // namespace qv
