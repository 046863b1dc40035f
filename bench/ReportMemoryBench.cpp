// The memory a report holds once decoded, on the sample's reply with every list grown a hundredfold
// (as the report sweep's "every list x100" row grows it): the heap the decoded report keeps, and the
// time the decode takes.

#include "core/report/ReportPayload.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

qint64 heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return qint64(info.uordblks + info.hblkhd);
}

// Every list at every depth `factor` times as long: its own entries (grown) followed by copies of its
// entries as they came, texts made distinct as names would be.
QJsonValue grown(const QJsonValue& value, int factor)
{
    if (value.isObject()) {
        QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it)
            it.value() = grown(it.value(), factor);
        return object;
    }
    if (!value.isArray())
        return value;
    const QJsonArray array = value.toArray();
    QJsonArray out;
    for (const QJsonValue& element : array)
        out.append(grown(element, factor));
    const qsizetype count = array.size();
    for (qsizetype index = count; index < count * factor; ++index) {
        const QJsonValue element = array.at(index % count);
        out.append(element.isString() ? QJsonValue(element.toString() + u' ' + QString::number(index)) : element);
    }
    return out;
}

const QByteArray& grownReply()
{
    static const QByteArray reply = [] {
        const QByteArray sample = qv::ReportPayload::readSample().value_or(QByteArray());
        const QJsonValue whole = grown(QJsonDocument::fromJson(sample).object(), 100);
        return QJsonDocument(whole.toObject()).toJson(QJsonDocument::Compact);
    }();
    return reply;
}

void BM_LoadEveryListX100(benchmark::State& state)
{
    const QByteArray& reply = grownReply();
    qint64 held = 0;
    for (auto _ : state) {
        const qint64 before = heapInUse();
        std::optional<qv::JobReport> job = qv::ReportPayload::parse(reply);
        held = heapInUse() - before;
        if (!job) {
            state.SkipWithError("the grown reply did not decode");
            break;
        }
        state.PauseTiming();
        job.reset();
        state.ResumeTiming();
    }
    state.counters["reply_MB"] = double(reply.size()) / 1e6;
    state.counters["held_MB"] = double(held) / 1e6;
}
BENCHMARK(BM_LoadEveryListX100)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
