// The memory a report takes as its reply is decoded, on the sample's reply with every list grown a
// hundredfold (as the report sweep's "every list x100" row grows it): the peak of resident memory while
// the reply is decoded, above what the process held with the reply in hand, the heap the decoded report
// keeps, and the time the decode takes. The reply is handed to the decode as the report's request hands
// it over.

#include "core/report/ReportPayload.h"

#include <algorithm>

#include "ProcessMemory.h"

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

using qv::bench::heapInUse;
using qv::bench::resetPeak;
using qv::bench::statusBytes;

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
    qint64 peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // A copy of its own, so that the decode may let it go.
        QByteArray bytes(reply.constData(), reply.size());
        if (!resetPeak()) {
            state.SkipWithError("cannot reset the peak resident size");
            break;
        }
        const qint64 resident = statusBytes("VmRSS:");
        const qint64 before = heapInUse();
        state.ResumeTiming();
        std::optional<qv::JobReport> job = qv::ReportPayload::parse(std::move(bytes));
        state.PauseTiming();
        peak = std::max(peak, statusBytes("VmHWM:") - resident);
        held = heapInUse() - before;
        if (!job) {
            state.SkipWithError("the grown reply did not decode");
            break;
        }
        job.reset();
        state.ResumeTiming();
    }
    state.counters["reply_MB"] = double(reply.size()) / 1e6;
    state.counters["held_MB"] = double(held) / 1e6;
    state.counters["peak_MB"] = double(peak) / 1e6;
}
BENCHMARK(BM_LoadEveryListX100)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
