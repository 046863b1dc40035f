#pragma once

// A member of a report's results that was read once into a compact form and never kept in the tree
// the report holds, so a grown list is not held in parsed form. Its value is kept as the JSON text the
// reply sent (a fraction of the parsed tree, which holds several times its bytes), so the one view
// that shows the raw tree can put it back when asked. The text is kept as it came, not packed: packing
// it cost the decode of a grown reply a tenth of its time, for a view seldom opened. Values never
// change once made and may be read from any thread.

#include "core/report/JSONValue.h"

#include <optional>

#include <QByteArray>
#include <QJsonValue>
#include <QString>

namespace qv {

struct SetAsideMember
{
    // The member's key in the object it was taken from.
    QString key;
    // The value's JSON text as the reply sent it.
    QByteArray text;

    // Keeps the value written as `text` under `key`.
    static SetAsideMember ofText(const QString& key, QByteArray text);

    // The value again, its texts bounded as every text of a report is (ReportTextBound); none when
    // the kept text does not read.
    std::optional<QJsonValue> value() const;
    // `object` with the member put back under its key; none when the value does not read again or
    // `object` is not an object.
    std::optional<JSONValue> restoredInto(const JSONValue& object) const;

    friend bool operator==(const SetAsideMember&, const SetAsideMember&) = default;
};

} // namespace qv
