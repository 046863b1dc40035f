#pragma once

// The body of a JSON detail: every value of a piece of raw JSON as nested rows (object keys as
// labelled rows with hairlines between them, array elements numbered or dashed), indented 12 points
// per level. Rows are made only for the part of the tree that is open and laid out once per width;
// painting walks the rows in view. A text is read through the break rule once and measured once per
// width: a sound text of a paragraph or so whenever its row is laid out, any other (runs the rule had
// to break, thousands of letters) only once its row comes on screen, taking a height estimated from
// its length until then, and shaped once for as long as it stays there. Nested objects and arrays open on a click on
// their label; small trees come fully open, and in a large one only the first few hundred rows open by themselves, so
// opening a node never makes its whole subtree. A node with more than a page of children shows the
// first page and a row that brings the next; bringing a page lays out only that page's rows, moving
// the rows below it. A label (a key, however long) is made once per node and drawn as a kept line:
// measured once, fitted once per width and shaped once while it is on screen.

#include "core/insights/JSONOutline.h"

#include <deque>
#include <memory>
#include <unordered_map>
#include <vector>

#include <QSet>
#include <QString>
#include <QWidget>

class QPainter;

namespace qv {

class JSONTreeView : public QWidget
{
    Q_OBJECT

public:
    struct Row
    {
        enum class Kind { memberValue, memberContainer, elementContainer, elementValue, rootValue, hairline, more };

        Kind kind;
        const JSONOutline::Node* node;
        double x; // the indent of the row's own column
        double y;
        double height;
        QString label; // humanised key or element number; "Show …" for `more`
        QString text; // the value's text reading, "—" under a key without one
        bool isNumber = false;
        bool open = false;
        // False while the row's text is not measured at this width and takes an estimated height.
        bool measured = true;
    };

    // Rows that open by themselves before the rest of a large tree starts closed.
    static constexpr int autoOpenRows = 400;
    // The longest sound text measured whenever its row is laid out: a paragraph of a screen or so.
    static constexpr qsizetype measuredAtOnce = 2'000;
    // The units of the texts kept shaped for painting: ten texts at the report's text bound, many
    // times what a screen shows.
    static constexpr qsizetype shapedUnits = 100'000;

    explicit JSONTreeView(const JSONValue& value, QWidget* parent = nullptr);
    ~JSONTreeView() override;

    // The rows at `width` (laid out on demand).
    const std::vector<Row>& rows(double width) const;
    const std::vector<Row>& rows() const { return rows(width()); }
    JSONOutline& outline() { return m_outline; }

    // Opens or closes a nested object or array, or brings the next page of a node's children.
    void toggle(const JSONOutline::Node* node);
    void showMore(const JSONOutline::Node* node);
    bool isOpen(const JSONOutline::Node* node) const { return m_open.contains(node); }

    // How many times a text was measured at a width, how many rows were laid out and how many labels
    // were measured, and how many rows now take an estimated height, for tests and probes.
    int textMeasurings() const { return m_measurings; }
    qsizetype rowLayouts() const { return m_rowLayouts; }
    int labelMeasurings() const;
    int estimatedRows() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Text;
    struct Label;

    double layOutNode(JSONOutline::Node& node, double x, double y, double width) const;
    double layOutChild(JSONOutline::Node& child, double x, double y, double width) const;
    // Lays out `node`'s children from `from` on, then its "Show more" row when it has more.
    double layOutChildren(JSONOutline::Node& node, size_t from, double x, double y, double width) const;
    // The height of `node`'s value text `sent` in `font` at `width`, measured or estimated.
    double textHeight(const JSONOutline::Node& node, const QString& sent, const QFont& font, double width,
        QString* shown, bool* measured) const;
    Text& textOf(const JSONOutline::Node& node, const QString& sent) const;
    // Measures `text` at `width` (shaping it first when it is not plain) and keeps the height.
    double measure(Text& text, double width) const;
    // Keeps `node`'s text shaped, letting go of the one painted longest ago when more are.
    void keepShaped(const JSONOutline::Node* node) const;
    void drawText(QPainter& p, const Row& row, const QRectF& exposed) const;
    // Measures the texts of the rows that reach into `area`; whether any row's height changed.
    bool measureRows(const QRectF& area);
    // Lays out the page of `node`'s children made since its rows were laid out, in place of its "Show
    // more" row; false when its rows are not laid out.
    bool layOutPage(const JSONOutline::Node& node, qsizetype shown);
    void drawLabel(QPainter& p, const Row& row, const QRectF& rect, const QColor& color) const;
    void relayout();
    const Row* rowAt(const QPointF& point) const;

    // Layout makes the first page of an open node's children, so the outline changes while laying out.
    mutable JSONOutline m_outline;
    mutable QSet<const JSONOutline::Node*> m_open;
    mutable QSet<const JSONOutline::Node*> m_decided;
    mutable std::vector<Row> m_rows;
    mutable double m_laidOutWidth = -1;
    mutable double m_height = 0;
    mutable std::unordered_map<const JSONOutline::Node*, std::unique_ptr<Text>> m_texts;
    // The texts shaped for painting, the last painted at the back.
    mutable std::deque<const JSONOutline::Node*> m_shaped;
    mutable qsizetype m_shapedUnits = 0;
    mutable int m_measurings = 0;
    mutable qsizetype m_rowLayouts = 0;
    // Where each node's "Show more" row is in m_rows.
    mutable std::unordered_map<const JSONOutline::Node*, size_t> m_moreRows;
    // The labels drawn lately, as kept lines.
    mutable std::unordered_map<const JSONOutline::Node*, std::unique_ptr<Label>> m_labels;
    mutable int m_droppedLabelMeasurings = 0;
};

} // namespace qv
