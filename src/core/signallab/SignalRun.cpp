/*
 * Turns the JSON document into playable curves in two stages. strictDocument() checks the
 * structure, and one malformed entry there rejects the whole document. decode() then fixes the key
 * order and converts each base64 text to samples, where a bad curve costs only its own series.
 * value() relies on nothing but the resulting lists, so it can be called at any position.
 */
#include "core/signallab/SignalRun.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>

namespace qv {

namespace {

struct Encoded
{
    QString you;
    QString them;
};

bool isBase64Character(QChar c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'+' || c == u'/';
}

// Standard base64, padded to a multiple of four; any other character (a line break included) or a
// misplaced "=" does not decode.
std::optional<QByteArray> strictBase64(const QString& text)
{
    // An empty text passes and decodes to no bytes; decode() drops such a series by its length.
    if (text.size() % 4 != 0)
        return std::nullopt;
    qsizetype padding = 0;
    // At most two "=" count as padding. "AA==" leaves the body "AA", but "A===" leaves "A=", whose
    // "=" the loop below refuses.
    while (padding < 2 && padding < text.size() && text[text.size() - 1 - padding] == u'=')
        ++padding;
    const qsizetype body = text.size() - padding;
    // Checked on the QString, before toLatin1() replaces characters outside Latin-1.
    for (qsizetype i = 0; i < body; ++i) {
        if (!isBase64Character(text[i]))
            return std::nullopt;
    }
    const auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return *decoded;
}

QList<double> samples(const QByteArray& bytes)
{
    QList<double> values;
    values.reserve(bytes.size());
    for (const char byte : bytes)
        values.append(double(static_cast<unsigned char>(byte)) / 255.0);
    return values;
}

// The document as its format demands it: "source" a text, "series" an object of objects that each
// hold a "you" and a "them" text, and "order", when present and not null, a list of texts.
struct Document
{
    QString source;
    QHash<QString, Encoded> series;
    std::optional<QStringList> order;
};

std::optional<Document> strictDocument(const QByteArray& json)
{
    QJsonParseError error;
    const QJsonDocument parsed = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !parsed.isObject())
        return std::nullopt;
    const QJsonObject root = parsed.object();
    const QJsonValue source = root.value(QLatin1StringView("source"));
    const QJsonValue series = root.value(QLatin1StringView("series"));
    if (!source.isString() || !series.isObject())
        return std::nullopt;

    Document document {source.toString(), {}, std::nullopt};
    const QJsonObject entries = series.toObject();
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        // toObject() yields an empty object for any other type, so the lookups are harmless and
        // the test below does the rejecting.
        const QJsonObject entry = it.value().toObject();
        const QJsonValue you = entry.value(QLatin1StringView("you"));
        const QJsonValue them = entry.value(QLatin1StringView("them"));
        if (!it.value().isObject() || !you.isString() || !them.isString())
            return std::nullopt;
        document.series.insert(it.key(), {you.toString(), them.toString()});
    }

    const QJsonValue order = root.value(QLatin1StringView("order"));
    if (!order.isUndefined() && !order.isNull()) {
        if (!order.isArray())
            return std::nullopt;
        QStringList keys;
        for (const QJsonValue& key : order.toArray()) {
            if (!key.isString())
                return std::nullopt;
            keys.append(key.toString());
        }
        document.order = keys;
    }
    return document;
}

} // namespace

double SignalRun::Series::value(Side side, double t) const
{
    const QList<double>& values = side == Side::you ? you : them;
    const qsizetype n = values.size();
    if (n == 0)
        return 0;
    if (n == 1)
        return values.front();
    // NaN is replaced first because std::clamp would pass it through, and converting it to an
    // integer is undefined.
    const double clamped = std::isnan(t) ? 0.0 : std::clamp(t, 0.0, double(n - 1));
    const qsizetype i = qsizetype(clamped);
    // At the last sample both indexes are equal, so nothing past the end is read.
    const qsizetype j = std::min(i + 1, n - 1);
    const double f = clamped - double(i);
    // For t = 1.25 between samples 0.2 and 0.6, f is 0.25, the weight 0.0625 * 2.5 = 0.15625 and
    // the result 0.2625.
    return values[i] + (values[j] - values[i]) * f * f * (3 - 2 * f);
}

int SignalRun::points() const
{
    // Either side would do, since decode() keeps only series whose two sides are equally long.
    // Different series are not compared with each other.
    return series.isEmpty() ? 0 : int(series.front().you.size());
}

SignalRun SignalRun::decode(const QByteArray& json)
{
    const std::optional<Document> document = strictDocument(json);
    if (!document)
        return {};
    QStringList keys;
    if (document->order) {
        // The order also selects: with series a, b, c and the order b, x, a the run holds b and a.
        // The unknown x is skipped and c is left out.
        keys = *document->order;
    } else {
        keys = document->series.keys();
        // QHash gives its keys in no fixed order, so sorting makes the result repeatable.
        std::sort(keys.begin(), keys.end());
    }

    SignalRun run {document->source, {}};
    for (const QString& key : std::as_const(keys)) {
        const auto found = document->series.constFind(key);
        if (found == document->series.cend())
            continue;
        const auto you = strictBase64(found->you);
        const auto them = strictBase64(found->them);
        // Upholds the Series rule of two equally long sides with at least 2 samples.
        if (!you || !them || you->size() != them->size() || you->size() < 2)
            continue;
        run.series.append({key, samples(*you), samples(*them)});
    }
    return run;
}

const SignalRun& SignalRun::bundled()
{
    static const SignalRun run = [] {
        QFile file(QStringLiteral(":/signal-run.json"));
        // A resource that cannot be opened gives an empty run, which is then kept for the life of
        // the process.
        return file.open(QIODevice::ReadOnly) ? decode(file.readAll()) : SignalRun {};
    }();
    return run;
}

} // namespace qv
