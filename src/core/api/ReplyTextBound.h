#pragma once

// A text of a reply held to the length its view can show. The service may send one text of many
// megabytes within the reply caps; laid out whole it would hold the window for minutes, so each reader
// keeps a start of it, cut where a character ends, and marks the cut with "…". Pure: safe on any thread.

#include <QString>

namespace qv::ReplyTextBound {

// `text` when it is at most `limit` UTF-16 units long; otherwise its longest start that ends on a
// grapheme boundary and leaves room for "…", followed by "…". Reads only the start of `text`.
QString bounded(const QString& text, qsizetype limit);

} // namespace qv::ReplyTextBound
