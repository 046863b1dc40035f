#include "core/report/ReportTextBound.h"

#include <optional>

#include <QJsonArray>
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

} // namespace qv
