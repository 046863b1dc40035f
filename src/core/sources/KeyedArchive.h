#pragma once

// Reads the text of an attributed string stored as a keyed archive (a binary property list with
// "$top", "$objects" and class records). Only what a message body needs is read: the root object
// must be an attributed string, and its "NSString" member (a string, or a mutable string record
// holding "NS.string") is the text. References are followed a bounded number of times and never
// in a cycle; anything irregular gives nothing.

#include <optional>

#include <QByteArrayView>
#include <QString>

namespace qv::KeyedArchive {

std::optional<QString> attributedStringText(QByteArrayView bytes);

} // namespace qv::KeyedArchive
