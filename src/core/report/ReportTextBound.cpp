#include "core/report/ReportTextBound.h"

#include <algorithm>
#include <optional>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextBoundaryFinder>

namespace qv {

namespace {

// The bounded value, or none when nothing in it needed a cut (the common case, which then costs
// no copy at all).
std::optional<QJsonValue> cutIfLong(const QJsonValue& value);

std::optional<QJsonValue> cutIfLong(const QJsonArray& array)
{
    std::optional<QJsonArray> changed;
    for (qsizetype i = 0; i < array.size(); ++i) {
        if (std::optional<QJsonValue> element = cutIfLong(array.at(i))) {
            if (!changed)
                changed = array;
            changed->replace(i, *element);
        }
    }
    if (!changed)
        return std::nullopt;
    return QJsonValue(*changed);
}

std::optional<QJsonValue> cutIfLong(const QJsonObject& object)
{
    std::optional<QJsonObject> changed;
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        const QString key = it.key();
        std::optional<QJsonValue> member = cutIfLong(it.value());
        const bool longKey = key.size() > ReportTextBound::maximumLength;
        if (!member && !longKey)
            continue;
        if (!changed)
            changed = object;
        if (longKey)
            changed->remove(key);
        changed->insert(longKey ? ReportTextBound::bounded(key) : key, member ? *member : it.value());
    }
    if (!changed)
        return std::nullopt;
    return QJsonValue(*changed);
}

std::optional<QJsonValue> cutIfLong(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::String: {
        const QString text = value.toString();
        if (text.size() <= ReportTextBound::maximumLength)
            return std::nullopt;
        return QJsonValue(ReportTextBound::bounded(text));
    }
    case QJsonValue::Array:
        return cutIfLong(value.toArray());
    case QJsonValue::Object:
        return cutIfLong(value.toObject());
    default:
        return std::nullopt;
    }
}

// A UTF-16 unit takes at most six bytes of JSON text (\uXXXX), so a value's start this long reads as
// more than the bound plus the code point after the cut: all that bounding the whole value reads.
constexpr qsizetype keptBytes = 6 * (ReportTextBound::maximumLength + 2);

// What is dropped is checked this much at a time, each part read as a text of its own.
constexpr qsizetype checkedBytes = qsizetype(1) << 20;

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Steps through the contents of one JSON string, a code point or an escape at a time, and says
// where the contents may be cut: where a code point starts, outside an escape, and not between the
// two escaped halves of a surrogate pair. Each piece between two such places reads alone as it
// reads in the whole.
class StringWalk
{
public:
    StringWalk(const QByteArray& json, qsizetype at)
        : m_data(json.constData())
        , m_size(json.size())
        , m_at(at)
    {
    }

    qsizetype at() const { return m_at; }
    bool atEnd() const { return m_at >= m_size || m_data[m_at] == '"'; }
    // Only at the closing quote; a text that runs to the end has none, and the reader refuses it.
    bool closed() const { return m_at < m_size; }

    bool canCut() const
    {
        const uchar c = uchar(m_data[m_at]);
        const bool continuation = (c & 0xC0) == 0x80;
        return !continuation && !(c == '\\' && m_afterHighSurrogate);
    }

    void next()
    {
        m_afterHighSurrogate = false;
        if (m_data[m_at] != '\\') {
            ++m_at;
            return;
        }
        if (m_at + 6 <= m_size && m_data[m_at + 1] == 'u') {
            int unit = 0;
            for (qsizetype i = m_at + 2; i < m_at + 6 && unit >= 0; ++i) {
                const int digit = hexDigit(m_data[i]);
                unit = digit < 0 ? -1 : unit * 16 + digit;
            }
            if (unit >= 0) {
                m_afterHighSurrogate = unit >= 0xD800 && unit <= 0xDBFF;
                m_at += 6;
                return;
            }
        }
        m_at = std::min(m_at + 2, m_size);
    }

private:
    const char* m_data;
    qsizetype m_size;
    qsizetype m_at;
    bool m_afterHighSurrogate = false;
};

// Whether bytes [from, to) of `json` read as the contents of a JSON string.
bool readsAsText(const QByteArray& json, qsizetype from, qsizetype to)
{
    QByteArray alone;
    alone.reserve(to - from + 4);
    alone.append("[\"").append(json.constData() + from, to - from).append("\"]");
    QJsonParseError error;
    QJsonDocument::fromJson(alone, &error);
    return error.error == QJsonParseError::NoError;
}

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

} // namespace

QString ReportTextBound::bounded(const QString& text)
{
    if (text.size() <= maximumLength)
        return text;
    // Whether a grapheme ends at a position depends on what comes before it and on the next code
    // point only, so the finder reads just the start of a text that may run to millions: up to the
    // cut and the whole code point after it (both halves of a pair, or a flag's second half reads
    // as a lone surrogate and the cut splits the flag).
    const qsizetype room = maximumLength - 1;
    const QString head = text.left(room + 2);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, head);
    finder.setPosition(room);
    qsizetype at = finder.isAtBoundary() ? room : finder.toPreviousBoundary();
    // One grapheme longer than the whole bound (a base under thousands of marks) is cut between
    // code points rather than dropped.
    if (at <= 0) {
        at = room;
        if (head.at(at).isLowSurrogate() && head.at(at - 1).isHighSurrogate())
            --at;
    }
    return head.left(at) + QChar(0x2026);
}

QJsonValue ReportTextBound::bounded(const QJsonValue& value)
{
    std::optional<QJsonValue> changed = cutIfLong(value);
    return changed ? *changed : value;
}

std::optional<QByteArray> ReportTextBound::shortened(const QByteArray& json)
{
    struct Dropped
    {
        qsizetype from;
        qsizetype to;
    };
    QList<Dropped> dropped;
    qsizetype droppedBytes = 0;
    // Outside strings, only a quote starts one; anything else the reader judges for itself.
    for (qsizetype quote = json.indexOf('"'); quote >= 0; quote = json.indexOf('"', quote)) {
        const qsizetype start = quote + 1;
        StringWalk walk(json, start);
        qsizetype cut = -1;
        qsizetype checkedTo = -1;
        while (!walk.atEnd()) {
            if (walk.canCut()) {
                if (cut < 0 && walk.at() - start >= keptBytes) {
                    cut = walk.at();
                    checkedTo = cut;
                } else if (cut >= 0 && walk.at() - checkedTo >= checkedBytes) {
                    if (!readsAsText(json, checkedTo, walk.at()))
                        return std::nullopt;
                    checkedTo = walk.at();
                }
            }
            walk.next();
        }
        if (!walk.closed())
            break;
        const qsizetype end = walk.at();
        quote = end + 1;
        if (cut < 0)
            continue;
        if (!readsAsText(json, checkedTo, end))
            return std::nullopt;
        // A key is kept whole: bounded after reading, as ever.
        qsizetype after = quote;
        while (after < json.size() && isSpace(json.at(after)))
            ++after;
        if (after < json.size() && json.at(after) == ':')
            continue;
        dropped.append({cut, end});
        droppedBytes += end - cut;
    }
    if (dropped.isEmpty())
        return std::nullopt;

    QByteArray result;
    result.reserve(json.size() - droppedBytes);
    qsizetype from = 0;
    for (const Dropped& part : dropped) {
        result.append(json.constData() + from, part.from - from);
        from = part.to;
    }
    result.append(json.constData() + from, json.size() - from);
    return result;
}

} // namespace qv
