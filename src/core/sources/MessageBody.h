#pragma once

// Recovers the readable text of a Messages body blob (the "attributedBody" column), which the
// database keeps when the plain text column is NULL. Three readers are tried from the most
// specific to the most tolerant: the legacy typed-stream archive, a keyed archive, and the
// longest readable run of bytes. Nothing here fails: unreadable bytes give no text.

#include <optional>

#include <QByteArrayView>
#include <QString>

namespace qv::MessageBody {

// The cleaned, trimmed, non-empty text of a body blob, or nothing.
std::optional<QString> textFromAttributedBody(QByteArrayView bytes);

// The string stored in a typed-stream archive, as stored (neither cleaned nor trimmed).
std::optional<QString> typedStreamString(QByteArrayView bytes);

// Drops U+FFFC and every control character except tab and line feed.
QString cleaned(QStringView text);

} // namespace qv::MessageBody
