#include "core/insights/JSONOutline.h"

#include "core/insights/DossierFormat.h"

#include <algorithm>

namespace qv {

JSONOutline::Node::Node(Role role, JSONValue value, int depth, Node* parent)
    : m_role(role)
    , m_value(std::move(value))
    , m_depth(depth)
    , m_parent(parent)
{
    if (m_value.isObject()) {
        m_object = m_value.anyValue().toObject();
        m_sourceCount = m_object.size();
    } else if (m_value.isArray()) {
        m_array = m_value.anyValue().toArray();
        m_sourceCount = m_array.size();
    }
}

QString JSONOutline::Node::label() const
{
    switch (m_role) {
    case Role::member:
        return JSONValue::humanize(m_name);
    case Role::element:
        return DossierFormat::position(m_position);
    case Role::root:
        break;
    }
    return {};
}

std::optional<QString> JSONOutline::Node::text() const
{
    return m_value.stringValue();
}

JSONOutline::JSONOutline(const JSONValue& root)
    : m_root(new Node(Node::Role::root, root, 0, nullptr))
{
}

bool JSONOutline::codePointLess(const QString& a, const QString& b)
{
    // UTF-16 order differs from code-point order only where a surrogate meets U+E000 and above.
    const auto surrogate
        = [](const QString& s) { return std::any_of(s.begin(), s.end(), [](QChar c) { return c.isSurrogate(); }); };
    if (!surrogate(a) && !surrogate(b))
        return a < b;
    const QList<uint> ua = a.toUcs4();
    const QList<uint> ub = b.toUcs4();
    return std::lexicographical_compare(ua.begin(), ua.end(), ub.begin(), ub.end());
}

qsizetype JSONOutline::loadMore(Node& node, qsizetype count)
{
    if (!node.hasMore() || count <= 0)
        return 0;
    const int depth = node.m_depth + 1;
    qsizetype made = 0;
    if (node.m_value.isObject()) {
        if (node.m_scanned == 0 && node.m_keys.isEmpty()) {
            node.m_keys = node.m_object.keys();
            std::sort(node.m_keys.begin(), node.m_keys.end(), &JSONOutline::codePointLess);
        }
        while (node.m_scanned < node.m_sourceCount && made < count) {
            const QString& key = node.m_keys.at(node.m_scanned++);
            auto child = std::unique_ptr<Node>(
                new Node(Node::Role::member, JSONValue(node.m_object.value(key)), depth, &node));
            child->m_name = key;
            node.m_children.push_back(std::move(child));
            ++made;
        }
        return made;
    }
    while (node.m_scanned < node.m_sourceCount && made < count) {
        const qsizetype index = node.m_scanned++;
        JSONValue element(node.m_array.at(index));
        // An element with nothing to show takes no row, but the others keep their own position.
        if (!element.isObject() && !element.isArray() && !element.stringValue())
            continue;
        auto child = std::unique_ptr<Node>(new Node(Node::Role::element, std::move(element), depth, &node));
        child->m_position = index + 1;
        node.m_children.push_back(std::move(child));
        ++made;
    }
    return made;
}

void JSONOutline::ensureLoaded(Node& node)
{
    if (node.m_scanned == 0)
        loadMore(node);
}

} // namespace qv
