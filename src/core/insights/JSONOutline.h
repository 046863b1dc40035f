#pragma once

// The raw JSON of a report as an outline that is read only as far as someone looks: a node's
// children are made when they are first asked for, a page at a time, so opening a node of a huge
// tree costs one page of that node and never its whole subtree.
//
// Objects list their keys in code-point order (digits, then capitals, then small letters); arrays
// keep their order but leave out the elements that have nothing to show (null, blank text).

#include "core/report/JSONValue.h"

#include <memory>
#include <optional>
#include <vector>

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace qv {

class JSONOutline
{
public:
    // Children made per request.
    static constexpr qsizetype pageSize = 200;

    class Node
    {
    public:
        enum class Role { root, member, element };

        Role role() const { return m_role; }
        const JSONValue& value() const { return m_value; }
        // 0 for the root; each nested object or array adds 1.
        int depth() const { return m_depth; }
        Node* parent() const { return m_parent; }
        // The object key of a member.
        const QString& name() const { return m_name; }
        // The place of an element in its array, counted from 1.
        qint64 position() const { return m_position; }

        bool isContainer() const { return m_value.isObject() || m_value.isArray(); }
        // The children made so far.
        const std::vector<std::unique_ptr<Node>>& children() const { return m_children; }
        // Whether more children are still to be made.
        bool hasMore() const { return isContainer() && m_scanned < m_sourceCount; }
        // How many keys or elements the value holds (elements with nothing to show included).
        qsizetype sourceCount() const { return m_sourceCount; }

        // The label: the key humanised for a member, the position ("01") for an element, empty for
        // the root. Made once, with the node.
        const QString& label() const { return m_label; }
        // The text reading of a value that is not a container; none for null and blank text.
        std::optional<QString> text() const;

    private:
        friend class JSONOutline;
        Node(Role role, JSONValue value, int depth, Node* parent);

        Role m_role;
        JSONValue m_value;
        int m_depth;
        Node* m_parent;
        QString m_name;
        QString m_label;
        qint64 m_position = 0;
        std::vector<std::unique_ptr<Node>> m_children;
        // The members' places in the object in key order, made on the first request: a member is then
        // read by its place, never looked up by a key that may share a long beginning with the others.
        std::vector<qsizetype> m_order;
        QJsonObject m_object;
        QJsonArray m_array;
        qsizetype m_scanned = 0;
        qsizetype m_sourceCount = 0;
    };

    explicit JSONOutline(const JSONValue& root);

    Node& root() { return *m_root; }
    const Node& root() const { return *m_root; }

    // Makes up to `count` more children of `node` (fewer at its end); returns how many were made.
    qsizetype loadMore(Node& node, qsizetype count = pageSize);
    // Makes the first page of children unless some were made already.
    void ensureLoaded(Node& node);

    // Code-point order, so that a key outside the basic plane sorts after every other one.
    static bool codePointLess(const QString& a, const QString& b);

private:
    std::unique_ptr<Node> m_root;
};

} // namespace qv
