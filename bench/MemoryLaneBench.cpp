#include "core/api/JsonRead.h"
#include "core/insights/MemoryLanePacket.h"

#include <benchmark/benchmark.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>

#include <cmath>

namespace {

using Memory = qv::MemoryLanePacket::Memory;

// A memory-lane reply of `count` memories, each a short quote with who and when.
QJsonDocument reply(int count)
{
    QJsonArray memories;
    for (int i = 0; i < count; ++i)
        memories.append(QJsonObject {{"excerpt", QStringLiteral("Moment %1, kept word for word.").arg(i)},
            {"sender_role", i % 2 ? "partner" : "user"}, {"state", "affection"},
            {"ts_ms", 1709550000000.0 + 86400000.0 * i}});
    return QJsonDocument(QJsonObject {{"positive_memories", memories}});
}

// The reader as it was: every memory of the reply read, however many.
QList<Memory> everyMemory(const QJsonValue& value)
{
    const QJsonArray array = value.toArray();
    QList<Memory> memories;
    memories.reserve(array.size());
    for (const QJsonValue& element : array) {
        if (!element.isObject())
            return {};
        const QJsonObject o = element.toObject();
        Memory memory;
        memory.text = qv::JsonRead::textOrAbsent(o.value(QStringLiteral("excerpt"))).value_or(QString());
        if (const auto role = qv::JsonRead::textOrAbsent(o.value(QStringLiteral("sender_role"))))
            memory.isYou = role->toLower() == QLatin1String("user");
        if (const QJsonValue ts = o.value(QStringLiteral("ts_ms")); ts.isDouble())
            memory.at = QDateTime::fromMSecsSinceEpoch(qint64(std::floor(ts.toDouble())), QTimeZone::utc());
        memory.state = qv::JsonRead::textOrAbsent(o.value(QStringLiteral("state")));
        memory.reference = qv::JsonRead::textOrAbsent(o.value(QStringLiteral("message_id")));
        memories.append(memory);
    }
    return memories;
}

// What the tab makes of the memories when it opens: a quote and its line of who and when for each.
qsizetype quotes(const QList<Memory>& memories)
{
    qsizetype characters = 0;
    for (const Memory& memory : memories)
        if (!memory.text.isEmpty())
            characters += memory.text.size() + memory.meta(QStringLiteral("Sam")).size();
    return characters;
}

// Reading a memory-lane reply and making the tab's quotes, from the parsed document on: every memory
// (the old reader) against the kept ones (MemoryLanePacket::fromJson), in one run.
void BM_MemoryLaneOpen_Every(benchmark::State& state)
{
    const QJsonDocument document = reply(int(state.range(0)));
    for (auto _ : state) {
        const QList<Memory> memories = everyMemory(document.object().value(QStringLiteral("positive_memories")));
        benchmark::DoNotOptimize(quotes(memories));
    }
}
BENCHMARK(BM_MemoryLaneOpen_Every)->Arg(300)->Arg(100'000)->Unit(benchmark::kMillisecond);

void BM_MemoryLaneOpen_Kept(benchmark::State& state)
{
    const QJsonDocument document = reply(int(state.range(0)));
    for (auto _ : state) {
        const qv::MemoryLanePacket packet = qv::MemoryLanePacket::fromJson(document.object());
        benchmark::DoNotOptimize(quotes(packet.memories));
    }
}
BENCHMARK(BM_MemoryLaneOpen_Kept)->Arg(300)->Arg(100'000)->Unit(benchmark::kMillisecond);

} // namespace
