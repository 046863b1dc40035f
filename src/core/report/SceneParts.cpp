/*
 * Decodes the small records of a scene or report from JSON objects and gives a quote its text id.
 * TurningPoint::decode() takes its quotes from SceneQuote::decodeList() and filters them, while
 * SceneCTA and QuestionResponse read their fields through readStrictText(), where one field of the
 * wrong kind fails the record.
 */
#include "core/report/SceneParts.h"

#include "core/report/JSONReaders.h"

#include <cmath>

#include <QJsonArray>
#include <QJsonObject>
#include <QLocale>

namespace qv {

namespace {

// The shortest text that reads back to the same double, as the service's own clients print it:
// plain digits between 1e-4 and 1e16 with whole values ending in ".0", an exponent otherwise.
QString shortestDecimal(double value)
{
    // NaN fails both range comparisons below, so without this step it would reach the end and gain
    // a ".0".
    if (!std::isfinite(value))
        return std::isnan(value) ? QStringLiteral("nan") : (value > 0 ? QStringLiteral("inf") : QStringLiteral("-inf"));
    const double magnitude = std::fabs(value);
    // Zero is kept out of the exponent form, so it prints as "0.0".
    if (magnitude != 0.0 && (magnitude < 1e-4 || magnitude >= 1e16))
        return QString::number(value, 'e', QLocale::FloatingPointShortest);
    QString text = QString::number(value, 'f', QLocale::FloatingPointShortest);
    if (!text.contains(u'.'))
        text += QStringLiteral(".0");
    return text;
}

} // namespace

QString SceneQuote::id() const
{
    // A missing time counts as 0, so an untimed quote and one at 0 with the same first 40 UTF-16
    // units share an id. A tsMs of 1500 with "Hello" gives "1500.0-Hello".
    return shortestDecimal(tsMs.value_or(0.0)) + u'-' + quote.left(40);
}

std::optional<SceneQuote> SceneQuote::decode(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    SceneQuote quote;
    // Trimming turns a quote of nothing but white space into an empty one, which
    // TurningPoint::decode() skips.
    quote.quote = readText(object, QLatin1StringView("quote")).value_or(QString()).trimmed();
    quote.speaker = readText(object, QLatin1StringView("speaker"));
    quote.tsMs = readNumber(object, QLatin1StringView("tsMs"));
    quote.whenLabel = readText(object, QLatin1StringView("whenLabel"));
    return quote;
}

std::optional<QList<SceneQuote>> SceneQuote::decodeList(const QJsonValue& value)
{
    if (!value.isArray())
        return std::nullopt;
    const QJsonArray array = value.toArray();
    QList<SceneQuote> quotes;
    quotes.reserve(array.size());
    for (const QJsonValue& element : array) {
        std::optional<SceneQuote> quote = decode(element);
        // One bad element discards the quotes already decoded as well.
        if (!quote)
            return std::nullopt;
        quotes.append(std::move(*quote));
    }
    return quotes;
}

bool TurningPoint::isEmpty() const
{
    // A label or verdict that is present but empty counts as absent, and a point with only times
    // is empty.
    return windowLabel.value_or(QString()).isEmpty() && verdict.value_or(QString()).isEmpty() && quotePair.isEmpty();
}

std::optional<TurningPoint> TurningPoint::decode(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    TurningPoint point;
    point.windowLabel = readText(object, QLatin1StringView("windowLabel"));
    point.verdict = readText(object, QLatin1StringView("verdict"));
    point.startTsMs = readNumber(object, QLatin1StringView("startTsMs"));
    point.endTsMs = readNumber(object, QLatin1StringView("endTsMs"));
    // A list that does not decode leaves the pair empty and the point valid. Empty quotes are
    // passed over before the count, so the texts "", "a", "b", "c" give "a" and "b".
    for (SceneQuote& quote :
        SceneQuote::decodeList(object.value(QLatin1StringView("quotePair"))).value_or(QList<SceneQuote>())) {
        if (quote.quote.isEmpty())
            continue;
        point.quotePair.append(std::move(quote));
        if (point.quotePair.size() == 2)
            break;
    }
    return point;
}

bool readStrictText(const QJsonValue& value, std::optional<QString>& out)
{
    // A key that is not in the object reads as undefined.
    if (value.isUndefined() || value.isNull()) {
        out.reset();
        return true;
    }
    // On failure `out` keeps what it held, so callers must drop the record, as both decoders below
    // do.
    if (!value.isString())
        return false;
    out = value.toString();
    return true;
}

std::optional<SceneCTA> SceneCTA::decode(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    SceneCTA cta;
    // A label of "Go" with a body of 3 gives none, while an empty object gives a record with both
    // fields absent.
    if (!readStrictText(object.value(QLatin1StringView("label")), cta.label)
        || !readStrictText(object.value(QLatin1StringView("body")), cta.body))
        return std::nullopt;
    return cta;
}

std::optional<QuestionResponse> QuestionResponse::decode(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    QuestionResponse response;
    // A null answer is merely absent, but a number there drops all five fields.
    if (!readStrictText(object.value(QLatin1StringView("question")), response.question)
        || !readStrictText(object.value(QLatin1StringView("status")), response.status)
        || !readStrictText(object.value(QLatin1StringView("answer")), response.answer)
        || !readStrictText(object.value(QLatin1StringView("limitation")), response.limitation)
        || !readStrictText(object.value(QLatin1StringView("nextStep")), response.nextStep))
        return std::nullopt;
    return response;
}

} // namespace qv
