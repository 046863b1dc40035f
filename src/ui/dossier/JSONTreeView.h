#pragma once

// The body of a JSON detail: every value of a piece of raw JSON as nested rows (object keys as
// labelled rows with hairlines between them, array elements numbered or dashed), indented 12 points
// per level. Rows are made only for the part of the tree that is open and laid out once per width;
// painting walks the rows in view. Nested objects and arrays open on a click on their label; small
// trees come fully open, and in a large one only the first few hundred rows open by themselves, so
// opening a node never makes its whole subtree. A node with more than a page of children shows the
// first page and a row that brings the next.

#include "core/insights/JSONOutline.h"

#include <vector>

#include <QSet>
#include <QString>
#include <QWidget>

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
    };

    // Rows that open by themselves before the rest of a large tree starts closed.
    static constexpr int autoOpenRows = 400;

    explicit JSONTreeView(const JSONValue& value, QWidget* parent = nullptr);

    // The rows at `width` (laid out on demand).
    const std::vector<Row>& rows(double width) const;
    const std::vector<Row>& rows() const { return rows(width()); }
    JSONOutline& outline() { return m_outline; }

    // Opens or closes a nested object or array, or brings the next page of a node's children.
    void toggle(const JSONOutline::Node* node);
    void showMore(const JSONOutline::Node* node);
    bool isOpen(const JSONOutline::Node* node) const { return m_open.contains(node); }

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
    double layOutNode(JSONOutline::Node& node, double x, double y, double width) const;
    double layOutChild(JSONOutline::Node& child, double x, double y, double width) const;
    void relayout();
    const Row* rowAt(const QPointF& point) const;

    // Layout makes the first page of an open node's children, so the outline changes while laying out.
    mutable JSONOutline m_outline;
    mutable QSet<const JSONOutline::Node*> m_open;
    mutable QSet<const JSONOutline::Node*> m_decided;
    mutable std::vector<Row> m_rows;
    mutable double m_laidOutWidth = -1;
    mutable double m_height = 0;
};

} // namespace qv
