/*
 * Follows a chain of references through a property list to reach one string: the top object, the
 * root record, a check of that record's class, its text member and, when that member is itself a
 * record, the characters inside it. One short-lived reader carries the object table, the hop count
 * and the list of visited objects along that chain. The table has to be in place before the first
 * reference is resolved. Each step can come back empty, and the first that does ends the walk
 * without a result.
 */
#include "core/sources/KeyedArchive.h"

#include "core/sources/BinaryPlist.h"

#include <array>

namespace qv::KeyedArchive {

namespace {

// More references than any attributed string needs; it bounds the work on a hostile archive.
constexpr int maxHops = 16;

// Good for one walk: the hop count and visited list are not reset, so a second rootText() on the
// same reader would find the root already visited and give nothing.
class Reader
{
public:
    explicit Reader(const BinaryPlist& plist)
        : m_plist(plist)
    { }

    std::optional<QString> rootText()
    {
        const BinaryPlist::Object top = m_plist.object(m_plist.topObject());
        const std::optional<quint64> objectsIndex = m_plist.valueForKey(top, QLatin1String("$objects"));
        const std::optional<quint64> topIndex = m_plist.valueForKey(top, QLatin1String("$top"));
        if (!objectsIndex || !topIndex || *objectsIndex == m_plist.topObject())
            return std::nullopt;
        // Set before the first archived() call, which looks every UID up in this array.
        m_objects = m_plist.object(*objectsIndex);
        if (m_objects.kind != BinaryPlist::Kind::array)
            return std::nullopt;
        const BinaryPlist::Object topDict = m_plist.object(*topIndex);
        const std::optional<quint64> rootUid = m_plist.valueForKey(topDict, QLatin1String("root"));
        if (!rootUid)
            return std::nullopt;
        // The longest path below takes four hops: the root, its class, the string record and its
        // characters.
        const std::optional<BinaryPlist::Object> root = archived(*rootUid);
        if (!root || root->kind != BinaryPlist::Kind::dict || !isAttributedString(*root))
            return std::nullopt;
        const std::optional<quint64> member = m_plist.valueForKey(*root, QLatin1String("NSString"));
        if (!member)
            return std::nullopt;
        const std::optional<BinaryPlist::Object> value = archived(*member);
        if (!value)
            return std::nullopt;
        if (value->kind == BinaryPlist::Kind::string)
            return m_plist.string(*value);
        if (value->kind != BinaryPlist::Kind::dict)
            return std::nullopt;
        // A mutable string is archived as a record holding its characters.
        const std::optional<quint64> characters = m_plist.valueForKey(*value, QLatin1String("NS.string"));
        if (!characters)
            return std::nullopt;
        const std::optional<BinaryPlist::Object> text = archived(*characters);
        if (!text || text->kind != BinaryPlist::Kind::string)
            return std::nullopt;
        return m_plist.string(*text);
    }

private:
    // Resolves a UID reference (an object index inside the plist) to the archived object it names
    // in "$objects", counting hops and refusing to visit an archived object twice.
    std::optional<BinaryPlist::Object> archived(quint64 uidIndex)
    {
        // Checked before the count goes up, so failed lookups use hops too. Each hop adds at most
        // one visited entry, which also keeps m_visitedCount within the array.
        if (m_hops >= maxHops)
            return std::nullopt;
        ++m_hops;
        const BinaryPlist::Object uid = m_plist.object(uidIndex);
        if (uid.kind != BinaryPlist::Kind::uid)
            return std::nullopt;
        // Compares the object named, not the place of the reference, so two separate UID entries
        // that name the same object count as a repeat.
        for (int i = 0; i < m_visitedCount; ++i)
            if (m_visited[i] == uid.value)
                return std::nullopt;
        m_visited[m_visitedCount++] = uid.value;
        const std::optional<quint64> index = m_plist.reference(m_objects, uid.value);
        if (!index)
            return std::nullopt;
        return m_plist.object(*index);
    }

    bool isAttributedString(const BinaryPlist::Object& record)
    {
        const std::optional<quint64> classUid = m_plist.valueForKey(record, QLatin1String("$class"));
        if (!classUid)
            return false;
        const std::optional<BinaryPlist::Object> classRecord = archived(*classUid);
        if (!classRecord)
            return false;
        const std::optional<quint64> names = m_plist.valueForKey(*classRecord, QLatin1String("$classes"));
        // A "$classes" array decides alone: when no name in it matches, "$classname" is not asked.
        // The single name counts only when the list is absent or is not an array.
        if (names) {
            const BinaryPlist::Object list = m_plist.object(*names);
            if (list.kind == BinaryPlist::Kind::array) {
                for (quint64 i = 0; i < list.count && i < 32; ++i)
                    if (isAttributedStringName(m_plist.reference(list, i)))
                        return true;
                return false;
            }
        }
        return isAttributedStringName(m_plist.valueForKey(*classRecord, QLatin1String("$classname")));
    }

    // Class names are read straight from the property list rather than through archived(), so they
    // cost no hops.
    bool isAttributedStringName(std::optional<quint64> index) const
    {
        if (!index)
            return false;
        const std::optional<QString> name = m_plist.string(m_plist.object(*index));
        return name
            && (*name == QLatin1String("NSAttributedString") || *name == QLatin1String("NSMutableAttributedString"));
    }

    const BinaryPlist& m_plist;
    BinaryPlist::Object m_objects;
    std::array<quint64, maxHops> m_visited {};
    int m_visitedCount = 0;
    int m_hops = 0;
};

} // namespace

std::optional<QString> attributedStringText(QByteArrayView bytes)
{
    const std::optional<BinaryPlist> plist = BinaryPlist::open(bytes);
    if (!plist)
        return std::nullopt;
    // The reader keeps only a reference to the property list, so the local plist has to outlive
    // it.
    return Reader(*plist).rootText();
}

} // namespace qv::KeyedArchive
