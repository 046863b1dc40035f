/*
 * Reads a binary property list in place, without building a tree. open() checks the header, the
 * trailer and the bounds of the offset table, and its results limit every later read. object()
 * then turns an index into an Object through that table, reference() and valueForKey() turn
 * containers into further indexes, and string() decodes characters. Callers start at topObject()
 * and follow indexes from there. The view is kept rather than copied, so the buffer must outlive
 * the BinaryPlist.
 */
#include "core/sources/BinaryPlist.h"

#include <limits>

namespace qv {

namespace {
constexpr qsizetype headerSize = 8;
constexpr qsizetype trailerSize = 32;
} // namespace

std::optional<BinaryPlist> BinaryPlist::open(QByteArrayView bytes)
{
    // The smallest accepted input is 41 bytes: the header, at least one byte between, and the
    // trailer. This also keeps the trailer position below from going negative.
    if (bytes.size() < headerSize + 1 + trailerSize || !bytes.startsWith(QByteArrayView("bplist00", headerSize)))
        return std::nullopt;
    BinaryPlist plist;
    plist.m_bytes = bytes;
    const qsizetype trailer = bytes.size() - trailerSize;
    plist.m_offsetSize = static_cast<unsigned char>(bytes[trailer + 6]);
    plist.m_refSize = static_cast<unsigned char>(bytes[trailer + 7]);
    // Both widths must fit a quint64, and a zero width would divide by zero in the room check
    // below.
    if (plist.m_offsetSize < 1 || plist.m_offsetSize > 8 || plist.m_refSize < 1 || plist.m_refSize > 8)
        return std::nullopt;
    const std::optional<quint64> count = plist.readUnsigned(trailer + 8, 8);
    const std::optional<quint64> top = plist.readUnsigned(trailer + 16, 8);
    const std::optional<quint64> table = plist.readUnsigned(trailer + 24, 8);
    if (!count || !top || !table || *count == 0 || *top >= *count)
        return std::nullopt;
    // The offset table lies between the objects and the trailer.
    if (*table < quint64(headerSize) || *table > quint64(trailer))
        return std::nullopt;
    // Dividing the room avoids the overflow that count times width could cause. With 10 bytes of
    // room and 2-byte offsets, 5 objects pass and 6 are refused.
    const quint64 room = quint64(trailer) - *table;
    if (*count > room / quint64(plist.m_offsetSize))
        return std::nullopt;
    plist.m_objectCount = *count;
    plist.m_topObject = *top;
    plist.m_offsetTable = qsizetype(*table);
    return plist;
}

// Reads a big-endian number, so the bytes 01 02 give 258. The size is subtracted from the buffer
// length instead of added to the position, so a huge position cannot overflow the comparison.
std::optional<quint64> BinaryPlist::readUnsigned(qsizetype at, int size) const
{
    if (at < 0 || size < 1 || size > 8 || at > m_bytes.size() - size)
        return std::nullopt;
    quint64 value = 0;
    for (int i = 0; i < size; ++i)
        value = value << 8 | static_cast<unsigned char>(m_bytes[at + i]);
    return value;
}

// A count of 15 in the marker's low nibble means the real count follows as an integer object.
std::optional<std::pair<quint64, qsizetype>> BinaryPlist::lengthAfterMarker(
    qsizetype marker, unsigned char nibble) const
{
    // For a string marker 5F at position 50 followed by 10 14, the integer marker at 51 announces
    // one byte, the length is 20 and the characters begin at 53. A marker 53 instead gives length
    // 3 and a payload at 51.
    if (nibble != 0x0F)
        return std::pair<quint64, qsizetype>(nibble, marker + 1);
    if (marker + 1 >= m_offsetTable)
        return std::nullopt;
    const unsigned char intMarker = static_cast<unsigned char>(m_bytes[marker + 1]);
    // Only integers of 1, 2, 4 or 8 bytes are taken, since a wider one would not fit the result.
    if ((intMarker & 0xF0) != 0x10 || (intMarker & 0x0F) > 3)
        return std::nullopt;
    const int size = 1 << (intMarker & 0x0F);
    if (marker + 2 + size > m_offsetTable)
        return std::nullopt;
    const std::optional<quint64> value = readUnsigned(marker + 2, size);
    if (!value)
        return std::nullopt;
    return std::pair<quint64, qsizetype>(*value, marker + 2 + size);
}

// Looks up the object's offset, reads the marker byte there and fills only the fields its kind
// uses. Failures return an Object of kind invalid, so callers test the kind. An index read from
// the data may be passed in unchecked, because it is compared with the object count first.
BinaryPlist::Object BinaryPlist::object(quint64 index) const
{
    Object invalid;
    if (index >= m_objectCount)
        return invalid;
    const std::optional<quint64> offset = readUnsigned(m_offsetTable + qsizetype(index) * m_offsetSize, m_offsetSize);
    if (!offset || *offset < quint64(headerSize) || *offset >= quint64(m_offsetTable))
        return invalid;
    const qsizetype marker = qsizetype(*offset);
    const unsigned char byte = static_cast<unsigned char>(m_bytes[marker]);
    const unsigned char type = byte >> 4;
    const unsigned char nibble = byte & 0x0F;
    // Everything an object occupies must end before the offset table.
    const auto fits = [&](qsizetype start, quint64 count, quint64 unit) {
        // If start lies past the table this subtraction wraps, but the comparison with start in
        // the next line then rejects the object.
        const quint64 room = quint64(m_offsetTable - start);
        return start <= m_offsetTable && (unit == 0 || count <= room / unit);
    };

    Object object;
    switch (type) {
    case 0x0:
        // Other nibbles of this type leave the kind at its default, invalid.
        if (nibble == 0x0)
            object.kind = Kind::null;
        else if (nibble == 0x8 || nibble == 0x9) {
            object.kind = Kind::boolean;
            object.value = nibble == 0x9;
        }
        return object;
    case 0x1: {
        if (nibble > 3)
            return invalid;
        const int size = 1 << nibble;
        if (!fits(marker + 1, size, 1))
            return invalid;
        object.kind = Kind::integer;
        // The bits are returned unsigned, so an 8-byte integer of all ones reads as the largest
        // quint64, not as -1. The dereference is covered by the fits() check above.
        object.value = *readUnsigned(marker + 1, size);
        return object;
    }
    case 0x2:
        if (nibble > 3 || !fits(marker + 1, quint64(1) << nibble, 1))
            return invalid;
        // Only the kind is reported for reals and dates; value stays 0.
        object.kind = Kind::real;
        return object;
    case 0x3:
        if (byte != 0x33 || !fits(marker + 1, 8, 1))
            return invalid;
        object.kind = Kind::date;
        return object;
    case 0x8: {
        // A UID's nibble holds its length minus one, so 80 is followed by one byte and 83 by four.
        const int size = nibble + 1;
        if (size > 8 || !fits(marker + 1, size, 1))
            return invalid;
        object.kind = Kind::uid;
        object.value = *readUnsigned(marker + 1, size);
        return object;
    }
    case 0x4:
    case 0x5:
    case 0x6:
    case 0xA:
    case 0xC:
    case 0xD: {
        const auto length = lengthAfterMarker(marker, nibble);
        if (!length)
            return invalid;
        object.count = length->first;
        object.payload = length->second;
        quint64 unit = 1;
        if (type == 0x4)
            object.kind = Kind::data;
        else if (type == 0x5)
            object.kind = Kind::string;
        else if (type == 0x6) {
            object.kind = Kind::string;
            object.wide = true;
            unit = 2;
        } else {
            object.kind = type == 0xA ? Kind::array : type == 0xC ? Kind::set : Kind::dict;
            // A dict entry needs two references. Three entries with 2-byte references therefore
            // take 12 bytes.
            unit = type == 0xD ? 2 * quint64(m_refSize) : quint64(m_refSize);
        }
        if (!fits(object.payload, object.count, unit))
            return invalid;
        return object;
    }
    default:
        return invalid;
    }
}

std::optional<quint64> BinaryPlist::reference(const Object& container, quint64 position) const
{
    const bool isDict = container.kind == Kind::dict;
    if (container.kind != Kind::array && container.kind != Kind::set && !isDict)
        return std::nullopt;
    // Doubling cannot overflow for a container made by object(), which has already fitted both
    // references of each entry into the buffer. In a dict of 3, positions 0 to 2 are keys and 3 to
    // 5 are values.
    const quint64 references = isDict ? container.count * 2 : container.count;
    if (position >= references)
        return std::nullopt;
    // object() checked that all references lie before the offset table.
    return readUnsigned(container.payload + qsizetype(position) * m_refSize, m_refSize);
}

std::optional<QString> BinaryPlist::string(const Object& object) const
{
    // The object must come from this same plist, because its payload and count are used below
    // without another bounds check.
    if (object.kind != Kind::string || object.count > quint64(std::numeric_limits<int>::max() / 2))
        return std::nullopt;
    const qsizetype count = qsizetype(object.count);
    if (!object.wide)
        return QString::fromLatin1(m_bytes.sliced(object.payload, count));
    QString text(count, Qt::Uninitialized);
    for (qsizetype i = 0; i < count; ++i) {
        const qsizetype at = object.payload + 2 * i;
        // UTF-16 units are stored high byte first, so they are assembled by hand, whatever the
        // machine's byte order.
        text[i] = QChar(
            char16_t(static_cast<unsigned char>(m_bytes[at]) << 8 | static_cast<unsigned char>(m_bytes[at + 1])));
    }
    return text;
}

std::optional<quint64> BinaryPlist::valueForKey(const Object& dict, QLatin1String key) const
{
    if (dict.kind != Kind::dict)
        return std::nullopt;
    // Searches linearly and the first matching key wins. A key found at position 1 of 3 has its
    // value at position 4. Keys that are not strings are passed over, while an unreadable key
    // reference ends the search.
    for (quint64 i = 0; i < dict.count; ++i) {
        const std::optional<quint64> keyIndex = reference(dict, i);
        if (!keyIndex)
            return std::nullopt;
        const Object keyObject = object(*keyIndex);
        if (keyObject.kind != Kind::string)
            continue;
        if (std::optional<QString> text = string(keyObject); text && *text == key)
            return reference(dict, dict.count + i);
    }
    return std::nullopt;
}

} // namespace qv
