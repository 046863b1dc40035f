#include "core/charts/FlowPointsCut.h"

#include "core/report/RawJSON.h"
#include "core/report/ReportTextBound.h"

#include <array>
#include <limits>
#include <vector>

#include <QJsonDocument>
#include <QJsonObject>

namespace qv {

namespace {

// The objects on the way to the points, one level each.
enum Level { top, results, metrics, taxonomy, data };
constexpr std::array<QByteArrayView, 4> kWay {"results", "metrics", "taxonomy_142", "data"};
constexpr QByteArrayView kPoints("neon_flow_points");

// Where the member stands in its object, and how many members the object holds.
struct Spot
{
    qsizetype keyFrom = 0;
    qsizetype valueFrom = 0;
    qsizetype valueTo = 0;
    // The end of the member's previous sibling's value; -1 when the member comes first.
    qsizetype previousTo = -1;
    // The start of the next sibling's key; -1 when the member comes last.
    qsizetype nextFrom = -1;
    qsizetype siblings = 0;
};

// A point deeper than this is left to the parser of the whole reply, whose own limit counts the
// levels above it too.
constexpr int pointDepthLimit = 512;

struct Span
{
    qsizetype from;
    qsizetype to;
};

// Walks the list at `from` (its opening bracket) whose every element is an object, noting each
// element in `elements`; one past the list's end, -1 when the text is not such a list there.
qsizetype objectElements(QByteArrayView json, qsizetype from, std::vector<Span>& elements)
{
    elements.clear();
    if (from >= json.size() || json[from] != '[')
        return -1;
    qsizetype at = RawJSON::skipSpace(json, from + 1);
    if (at < json.size() && json[at] == ']')
        return at + 1;
    for (;;) {
        if (at >= json.size() || json[at] != '{')
            return -1;
        const qsizetype end = RawJSON::valueEnd(json, at, pointDepthLimit);
        if (end < 0)
            return -1;
        elements.push_back({at, end});
        at = RawJSON::skipSpace(json, end);
        if (at < json.size() && json[at] == ',') {
            at = RawJSON::skipSpace(json, at + 1);
            continue;
        }
        if (at < json.size() && json[at] == ']')
            return at + 1;
        return -1;
    }
}

// One walk over the reply's text, into the objects on the way to the points and over everything else.
class Search
{
public:
    explicit Search(QByteArrayView json)
        : m_json(json)
    {
    }

    // The member the scene charts read; none when it is not there, or not once and plainly.
    std::optional<Spot> run()
    {
        const qsizetype start = RawJSON::skipSpace(m_json, 0);
        if (object(start, top) < 0 || m_doubtful)
            return std::nullopt;
        return m_inData;
    }

    // The member's elements, found as its list was walked; none unless it is a list of objects.
    std::optional<std::vector<Span>> elements()
    {
        return m_objects ? std::optional(std::move(m_elements)) : std::nullopt;
    }

private:
    // Walks the object at `at` (its opening brace) on `level`; one past its end, -1 when the text
    // does not read as an object there or the walk stops.
    qsizetype object(qsizetype at, Level level)
    {
        const QByteArrayView json = m_json;
        if (at >= json.size() || json[at] != '{')
            return -1;
        std::optional<Spot>* found = level == data ? &m_inData : nullptr;
        qsizetype members = 0;
        qsizetype previousTo = -1;
        bool foundLast = false;
        at = RawJSON::skipSpace(json, at + 1);
        if (at < json.size() && json[at] == '}')
            return at + 1;
        for (;;) {
            if (at >= json.size() || json[at] != '"')
                return -1;
            const qsizetype keyFrom = at;
            const qsizetype keyEnd = RawJSON::textEnd(json, at + 1);
            if (keyEnd < 0)
                return -1;
            const QByteArrayView key = json.sliced(keyFrom + 1, keyEnd - keyFrom - 1);
            const qsizetype colon = RawJSON::skipSpace(json, keyEnd + 1);
            if (colon >= json.size() || json[colon] != ':')
                return -1;
            const qsizetype valueFrom = RawJSON::skipSpace(json, colon + 1);
            ++members;
            if (foundLast) {
                (*found)->nextFrom = keyFrom;
                foundLast = false;
            }
            // A key written with escapes may name a member on the way without reading like it.
            if (key.contains('\\')) {
                m_doubtful = true;
                return -1;
            }

            qsizetype valueTo = -1;
            if (level < data && key == kWay[level]) {
                if (m_seen[level]++ > 0) {
                    m_doubtful = true;
                    return -1;
                }
                const bool isObject = valueFrom < json.size() && json[valueFrom] == '{';
                valueTo = isObject ? object(valueFrom, Level(level + 1)) : RawJSON::valueEnd(json, valueFrom);
            } else if (found && key == kPoints) {
                if (*found) {
                    m_doubtful = true;
                    return -1;
                }
                // The list is walked once, element by element; a list that is not of objects only
                // needs its end.
                valueTo = objectElements(json, valueFrom, m_elements);
                m_objects = valueTo >= 0;
                if (!m_objects)
                    valueTo = RawJSON::valueEnd(json, valueFrom);
                *found = Spot {keyFrom, valueFrom, valueTo, previousTo, -1, 0};
                foundLast = true;
            } else {
                valueTo = RawJSON::valueEnd(json, valueFrom);
            }
            if (valueTo < 0)
                return -1;
            previousTo = valueTo;
            at = RawJSON::skipSpace(json, valueTo);
            if (at < json.size() && json[at] == ',') {
                at = RawJSON::skipSpace(json, at + 1);
                continue;
            }
            if (at < json.size() && json[at] == '}') {
                if (found && *found)
                    (*found)->siblings = members;
                return at + 1;
            }
            return -1;
        }
    }

    QByteArrayView m_json;
    std::array<int, 4> m_seen {};
    bool m_doubtful = false;
    std::optional<Spot> m_inData;
    std::vector<Span> m_elements;
    bool m_objects = false;
};

} // namespace

std::optional<FlowPointsCut> FlowPointsCut::find(QByteArrayView reply, bool boundTexts)
{
    Search search(reply);
    const std::optional<Spot> spot = search.run();
    // A holder of nothing but the points keeps them: without them a reader of the analyzer would
    // find it empty.
    if (!spot || spot->siblings < 2)
        return std::nullopt;
    const std::optional<std::vector<Span>> elements = search.elements();
    if (!elements)
        return std::nullopt;

    FlowReadings::Reader reader(qsizetype(elements->size()));
    // A text the parsed reply would bound is left to the parser, whose points are bounded below.
    const qsizetype longestText = boundTexts ? ReportTextBound::maximumLength : std::numeric_limits<qsizetype>::max();
    for (const Span& element : *elements) {
        // A point written as {} has nothing to parse.
        if (element.to - element.from == 2) {
            reader.add(QJsonObject());
            continue;
        }
        // A plain point is read from its text; any other is parsed alone, as it always was.
        if (reader.addText(reply.sliced(element.from, element.to - element.from), longestText))
            continue;
        QJsonParseError error;
        const QJsonDocument point = QJsonDocument::fromJson(
            QByteArray::fromRawData(reply.data() + element.from, element.to - element.from), &error);
        if (error.error != QJsonParseError::NoError || !point.isObject())
            return std::nullopt;
        reader.add(boundTexts ? ReportTextBound::bounded(QJsonValue(point.object())).toObject() : point.object());
    }
    FlowPointsCut cut {reader.take(),
        SetAsideMember::ofText(
            QString::fromLatin1(kPoints), reply.sliced(spot->valueFrom, spot->valueTo - spot->valueFrom).toByteArray()),
        0, 0};
    // The member and the comma before it, or when it comes first the comma after it.
    if (spot->previousTo >= 0) {
        cut.from = spot->previousTo;
        cut.to = spot->valueTo;
    } else {
        cut.from = spot->keyFrom;
        cut.to = spot->nextFrom;
    }
    return cut;
}

} // namespace qv
