#include "core/report/ReportPayload.h"

#include "core/charts/FlowPointsCut.h"
#include "core/report/ReportTextBound.h"

#include <memory>
#include <utility>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

#include <zlib.h>

namespace qv {

namespace {

QLatin1StringView key(const char* name)
{
    return QLatin1StringView(name);
}

// An array whose every element is an object.
std::optional<QJsonArray> objectArray(const QJsonValue& value)
{
    if (!value.isArray())
        return std::nullopt;
    const QJsonArray array = value.toArray();
    for (const QJsonValue& element : array) {
        if (!element.isObject())
            return std::nullopt;
    }
    return array;
}

void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

} // namespace

const QString ReportPayload::sampleResourcePath = QStringLiteral(":/sample-report-payload.json.deflate");

std::optional<JobReport> ReportPayload::parse(QByteArray bytes, QString* error)
{
    QJsonObject reply;
    std::optional<FlowPointsCut> flow;
    {
        QJsonParseError parseError;
        ReportTextBound::Scan texts = ReportTextBound::scan(bytes);
        const bool shortened = texts.shortened.has_value();
        // The text read: the reply with its long texts shortened, or else the reply itself, which this
        // then holds alone (unless the caller kept a copy) and lets go once it is parsed.
        QByteArray text = shortened ? std::move(*texts.shortened) : std::exchange(bytes, {});
        // The flow points are the bulk of a grown reply and only the scene charts read them: they are
        // read here, each on its own, and the tree below is parsed without them.
        flow = FlowPointsCut::find(text, texts.mayExceedBound);
        if (flow) {
            // The text gives back the room of the points it no longer holds, so that their kept copy
            // adds nothing to what the parse below holds at once.
            text.remove(flow->from, flow->to - flow->from);
            text.squeeze();
        }
        QJsonDocument document = QJsonDocument::fromJson(text, &parseError);
        text = QByteArray();
        // A shortened reply that does not read is read as it came, so its fault is the one reported.
        if (document.isNull() && shortened) {
            flow.reset();
            document = QJsonDocument::fromJson(bytes, &parseError);
        }
        bytes = QByteArray();
        if (parseError.error != QJsonParseError::NoError) {
            setError(error, parseError.errorString());
            return std::nullopt;
        }
        if (!document.isObject()) {
            setError(error, QStringLiteral("The reply is not a JSON object."));
            return std::nullopt;
        }
        // Every reader below sees bounded texts; the parsed document, with any text cut here, goes
        // at the end of this block. A reply without a text over the bound (nearly every one) is
        // bounded as it is, and not walked.
        reply = document.object();
        if (texts.mayExceedBound)
            reply = ReportTextBound::bounded(QJsonValue(reply)).toObject();
    }
    std::optional<JobReport> job = JobReport::decode(reply);
    if (!job) {
        setError(error, QStringLiteral("The reply is not a JSON object."));
        return std::nullopt;
    }

    const QJsonValue resultsValue = reply.value(key("results"));
    if (!resultsValue.isObject())
        return job;
    const QJsonObject results = resultsValue.toObject();
    job->route = ReportRoute::fromResults(results);
    const QJsonValue metrics = results.value(key("metrics"));
    if (metrics.isObject()) {
        job->metrics = MetricsBag(metrics.toObject());
        if (flow)
            job->metrics.setFlowReadings(std::make_shared<const FlowReadings>(std::move(flow->readings)));
        if (!job->timeline)
            job->timeline = timelineFromMetrics(metrics.toObject());
    }
    job->results = JSONValue(resultsValue);
    job->dossier = ReportDossier::build(job->results);
    if (flow) {
        for (AnalyzerResult& analyzer : job->dossier.analyzers) {
            if (analyzer.key == u"taxonomy_142")
                analyzer.setAside = flow->points;
        }
    }
    return job;
}

std::optional<TimelineSeries> ReportPayload::timelineFromMetrics(const QJsonObject& metrics)
{
    const QJsonValue taxonomy = metrics.value(key("taxonomy_142"));
    if (!taxonomy.isObject())
        return std::nullopt;
    const QJsonValue inner = taxonomy.toObject().value(key("data"));
    const QJsonObject data = inner.isObject() ? inner.toObject() : taxonomy.toObject();

    std::optional<QJsonArray> buckets = objectArray(data.value(key("canonical_timeline")));
    if (!buckets) {
        const QJsonValue product = data.value(key("product_v1"));
        if (product.isObject())
            buckets = objectArray(product.toObject().value(key("canonicalTimeline")));
    }
    if (!buckets)
        buckets = objectArray(data.value(key("timeline")));
    if (!buckets || buckets->isEmpty())
        return std::nullopt;
    // The buckets are already parsed objects; reading them in place gives what re-serialising them
    // as {"buckets": [...]} and decoding that would.
    return TimelineSeries::decode(QJsonObject {{QStringLiteral("buckets"), *buckets}});
}

std::optional<QByteArray> ReportPayload::readSample(QString* error)
{
    QFile file(sampleResourcePath);
    if (!file.open(QIODevice::ReadOnly)) {
        setError(error, QStringLiteral("The sample report is missing from this build."));
        return std::nullopt;
    }
    const QByteArray compressed = file.readAll();
    std::optional<QByteArray> inflated = inflateRaw(compressed);
    if (!inflated)
        setError(error, QStringLiteral("The sample report could not be unpacked."));
    return inflated;
}

std::optional<QByteArray> ReportPayload::inflateRaw(const QByteArray& compressed, qsizetype limit)
{
    z_stream stream {};
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
        return std::nullopt;
    QByteArray output;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.constData()));
    stream.avail_in = uInt(compressed.size());
    int result = Z_OK;
    char chunk[64 * 1024];
    while (result == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef*>(chunk);
        stream.avail_out = sizeof(chunk);
        result = inflate(&stream, Z_NO_FLUSH);
        if (result != Z_OK && result != Z_STREAM_END)
            break;
        output.append(chunk, qsizetype(sizeof(chunk) - stream.avail_out));
        if (output.size() > limit)
            break;
        // No progress with input left means the stream is cut short.
        if (result == Z_OK && stream.avail_in == 0 && stream.avail_out != 0) {
            result = Z_BUF_ERROR;
            break;
        }
    }
    inflateEnd(&stream);
    if (result != Z_STREAM_END || output.size() > limit)
        return std::nullopt;
    return output;
}

} // namespace qv
