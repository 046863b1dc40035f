/*
 * Makes the children of a node page by page. The node constructor only unpacks its value and
 * records how many keys or elements it holds. loadMore then moves the cursor m_scanned through
 * that source, appending nodes that their parent owns and that point back to it. An object's keys
 * are put in order once, on its first page, and later pages carry on through the same order.
 */
#include "core/insights/JSONOutline.h"

#include "core/insights/DossierFormat.h"

#include <algorithm>
#include <numeric>
#include <vector>

namespace qv {

JSONOutline::Node::Node(Role role, JSONValue value, int depth, Node* parent)
    : m_role(role)
    , m_value(std::move(value))
    , m_depth(depth)
    , m_parent(parent)
{
    // A plain value fills neither container and keeps a source count of 0, so loadMore makes
    // nothing for it.
    if (m_value.isObject()) {
        m_object = m_value.anyValue().toObject();
        m_sourceCount = m_object.size();
    } else if (m_value.isArray()) {
        m_array = m_value.anyValue().toArray();
        m_sourceCount = m_array.size();
    }
}

std::optional<QString> JSONOutline::Node::text() const
{
    return m_value.stringValue();
}

JSONOutline::JSONOutline(const JSONValue& root)
    : m_root(new Node(Node::Role::root, root, 0, nullptr))
{
}

namespace {

bool hasSurrogate(const QString& text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.isSurrogate(); });
}

} // namespace

bool JSONOutline::codePointLess(const QString& a, const QString& b)
{
    // UTF-16 order differs from code-point order only where a surrogate meets U+E000 and above.
    if (!hasSurrogate(a) && !hasSurrogate(b))
        return a < b;
    // For example, U+1F600 starts with the unit 0xD83D, below U+FF5E in UTF-16, although its code
    // point is the larger one.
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
        // An empty order means the first page: hasMore() has already shown that there is at least
        // one key.
        if (node.m_order.empty()) {
            QStringList keys;
            std::vector<bool> surrogates;
            keys.reserve(node.m_sourceCount);
            for (auto it = node.m_object.constBegin(); it != node.m_object.constEnd(); ++it) {
                keys.append(it.key());
                surrogates.push_back(hasSurrogate(keys.constLast()));
            }
            node.m_order.resize(size_t(keys.size()));
            std::iota(node.m_order.begin(), node.m_order.end(), qsizetype(0));
            // Whether a key holds a surrogate is told once per key, not at every comparison.
            std::stable_sort(node.m_order.begin(), node.m_order.end(), [&](qsizetype a, qsizetype b) {
                if (!surrogates[size_t(a)] && !surrogates[size_t(b)])
                    return keys.at(a) < keys.at(b);
                return codePointLess(keys.at(a), keys.at(b));
            });
        }
        while (node.m_scanned < node.m_sourceCount && made < count) {
            const auto member = node.m_object.constBegin() + node.m_order.at(size_t(node.m_scanned++));
            auto child = std::unique_ptr<Node>(new Node(Node::Role::member, JSONValue(member.value()), depth, &node));
            child->m_name = member.key();
            child->m_label = JSONValue::humanize(child->m_name);
            node.m_children.push_back(std::move(child));
            ++made;
        }
        return made;
    }
    while (node.m_scanned < node.m_sourceCount && made < count) {
        // The cursor moves before the skip below, so a skipped element is never examined again and
        // does not count towards the page. For [null, "a"] the only child has position 2.
        const qsizetype index = node.m_scanned++;
        JSONValue element(node.m_array.at(index));
        // An element with nothing to show takes no row, but the others keep their own position.
        if (!element.isObject() && !element.isArray() && !element.stringValue())
            continue;
        auto child = std::unique_ptr<Node>(new Node(Node::Role::element, std::move(element), depth, &node));
        child->m_position = index + 1;
        child->m_label = DossierFormat::position(child->m_position);
        node.m_children.push_back(std::move(child));
        ++made;
    }
    return made;
}

void JSONOutline::ensureLoaded(Node& node)
{
    // The test is on the cursor, not the children: an array of nulls has been read yet has no
    // children.
    if (node.m_scanned == 0)
        loadMore(node);
}

} // namespace qv
