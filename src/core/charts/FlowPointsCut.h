#pragma once

// The taxonomy's flow points cut out of a reply's JSON text before the rest of it is parsed. They are
// the bulk of a grown reply (23,500 points, 126 MB once parsed, in a reply of 38 MB) and only the scene
// charts read them: here each point is read straight from its text (FlowPointText), or parsed alone
// when it is not plain, measured into FlowReadings and let go, and the list's text is kept as sent for
// the analyzer's raw view. The reply's parse then never builds their tree. Pure functions: safe on any
// thread.

#include "core/charts/FlowReadings.h"
#include "core/report/SetAsideMember.h"

#include <optional>

#include <QByteArrayView>

namespace qv {

struct FlowPointsCut
{
    FlowReadings readings;
    SetAsideMember points;
    // The bytes of the reply that hold the member: its key, its list and one comma beside them, so
    // that the reply without them is the reply without the member.
    qsizetype from = 0;
    qsizetype to = 0;

    // Finds "neon_flow_points" where the service puts it and the scene charts read it
    // (results.metrics.taxonomy_142.data) and reads it. None, and the reply is parsed whole as ever,
    // when the member is not there once and plainly (each key on the way present once and written
    // without escapes), is not a list of objects that each read as JSON, or is all "data" holds
    // (without it the analyzer would read as empty). With `boundTexts` every point's texts are
    // bounded before it is measured, as the parsed reply's would be.
    static std::optional<FlowPointsCut> find(QByteArrayView reply, bool boundTexts);
};

} // namespace qv
