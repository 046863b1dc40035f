#pragma once

// A member of a report's results that was read once into a compact form and never kept in the tree
// the report holds, so a grown list is not held in parsed form. Its value is kept as the JSON text the
// reply sent, deflated (a small fraction of the parsed tree), so the one view that shows the raw tree
// can put it back when asked. Values never change once made and may be read from any thread.

#include "core/report/JSONValue.h"

#include <optional>

#include <QByteArray>
#include <QByteArrayView>
#include <QJsonValue>
#include <QString>

namespace qv {

struct SetAsideMember
{
    // The member's key in the object it was taken from.
    QString key;
    // The value's text as the only element of a list, raw DEFLATE.
    QByteArray deflated;
    // The length of that text once inflated.
    qsizetype textSize = 0;

    // Keeps the value written as `text` under `key`; none when the text cannot be packed.
    static std::optional<SetAsideMember> ofText(const QString& key, QByteArrayView text);

    // The value again, its texts bounded as every text of a report is (ReportTextBound); none when
    // the kept text does not inflate or read.
    std::optional<QJsonValue> value() const;
    // `object` with the member put back under its key; none when the value does not read again or
    // `object` is not an object.
    std::optional<JSONValue> restoredInto(const JSONValue& object) const;

    friend bool operator==(const SetAsideMember&, const SetAsideMember&) = default;
};

} // namespace qv
