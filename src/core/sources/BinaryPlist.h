#pragma once

// A bounded reader of binary property lists ("bplist00"), enough for keyed archives: it reads the
// trailer and offset table once and then resolves single objects on demand. Every offset, count and
// length is checked against the buffer; anything irregular reads as "no object". It never throws
// and never reads outside the bytes it was given, which it does not own.

#include <optional>

#include <QByteArrayView>
#include <QString>

namespace qv {

class BinaryPlist
{
public:
    enum class Kind { invalid, null, boolean, integer, real, date, data, string, uid, array, set, dict };

    // One object's marker, already checked to lie within the buffer.
    struct Object
    {
        Kind kind = Kind::invalid;
        quint64 count = 0; // elements of an array, set or dict; bytes of data; code units of a string
        qsizetype payload = 0; // where the elements, references or characters begin
        quint64 value = 0; // integer and UID values
        bool wide = false; // a UTF-16 string
    };

    // Returns nothing unless the header, trailer and offset table are sound.
    static std::optional<BinaryPlist> open(QByteArrayView bytes);

    quint64 objectCount() const { return m_objectCount; }
    quint64 topObject() const { return m_topObject; }

    Object object(quint64 index) const;

    // The index of the `position`th reference of an array or dict (keys come first in a dict, then
    // values), or nothing when out of range.
    std::optional<quint64> reference(const Object& container, quint64 position) const;

    std::optional<QString> string(const Object& object) const;

    // In a dict, the object index of the value whose key is the ASCII string `key`.
    std::optional<quint64> valueForKey(const Object& dict, QLatin1String key) const;

private:
    BinaryPlist() = default;
    std::optional<quint64> readUnsigned(qsizetype at, int size) const;
    std::optional<std::pair<quint64, qsizetype>> lengthAfterMarker(qsizetype marker, unsigned char nibble) const;

    QByteArrayView m_bytes;
    int m_offsetSize = 0;
    int m_refSize = 0;
    quint64 m_objectCount = 0;
    quint64 m_topObject = 0;
    qsizetype m_offsetTable = 0;
};

} // namespace qv
