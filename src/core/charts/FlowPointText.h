#pragma once

// A flow point read straight from its JSON text, without building its tree. A grown reply holds tens
// of thousands of points; parsing each into a QJsonObject and looking its keys up one by one cost
// more than parsing all the rest of the reply. This reads only what a point's measures need: its time
// and sender, the known signal keys of its sources, and its top labels.
//
// It reads plain text only: keys and texts of ASCII without escapes, numbers as JSON writes them,
// every key it reads written once in its object, nesting a few levels deep. Anything else (and any
// text that is not JSON) it leaves to the parser, so the caller parses that point as ever and nothing
// is read differently: what it reads is exactly what FlowPoint(QJsonObject) reads from the parsed
// object, but for one thing its sources lack, the entries of keys no measure reads by name (so
// Source::value of such a key is none). Pure functions: safe on any thread.

#include "core/charts/FlowPoint.h"

#include <limits>
#include <optional>

#include <QByteArrayView>

namespace qv {

class FlowPointText
{
public:
    // The point whose text (one JSON object, nothing around it) is `text`; none when the text is not
    // plain or not JSON, or holds a text (key or value) longer than `longestText` bytes.
    static std::optional<FlowPoint> read(
        QByteArrayView text, qsizetype longestText = std::numeric_limits<qsizetype>::max());

private:
    class Reader;
};

} // namespace qv
