#include "core/library/ConversationListModel.h"
#include "core/library/ConversationSearch.h"

#include <benchmark/benchmark.h>

#include <QDateTime>
#include <QStringList>

namespace {

using qv::ChatDatabase;

// A Messages library as large as people's get: named chats, bare phone numbers and groups.
QList<ChatDatabase::Conversation> library(int count)
{
    static const char* const firstNames[] = {"Ann", "Bilal", "Chiara", "Dmitri", "Esther", "Farouk", "Greta", "Hiro",
        "Ines", "Jonas", "Kemi", "Lars", "Maya", "Noor", "Oskar", "Priya"};
    static const char* const lastNames[]
        = {"Lee", "Okafor", "Rossi", "Ivanov", "Cohen", "Haddad", "Berg", "Sato", "Silva", "Weber"};
    QList<ChatDatabase::Conversation> out;
    out.reserve(count);
    const QDateTime now(QDate(2025, 11, 20), QTime(18, 30));
    for (int i = 0; i < count; ++i) {
        ChatDatabase::Conversation c;
        c.id = i + 1;
        c.handles << QStringLiteral("+1555%1").arg(1000000 + i);
        if (i % 3 == 0) {
            c.displayName = c.handles.first();
        } else {
            c.displayName = QString::fromLatin1(firstNames[i % 16]) + QLatin1Char(' ')
                + QString::fromLatin1(lastNames[(i / 16) % 10]);
        }
        if (i % 7 == 3) {
            for (int h = 0; h < 5; ++h)
                c.handles << QStringLiteral("friend%1.%2@example.com").arg(i).arg(h);
        }
        c.messageCount = (i * 7919) % 60000 + 1;
        c.lastMessage = now.addSecs(-qint64(i) * 3600);
        c.firstMessage = c.lastMessage->addDays(-((i * 37) % 1500) - 1);
        out << c;
    }
    return out;
}

// Typing "oskar w" one character at a time: each keystroke filters the whole library again.
const QString typed = QStringLiteral("oskar w");

void BM_LibrarySearchAsTyped(benchmark::State& state)
{
    const QList<ChatDatabase::Conversation> conversations = library(int(state.range(0)));
    for (auto _ : state) {
        for (qsizetype n = 1; n <= typed.size(); ++n)
            benchmark::DoNotOptimize(qv::ConversationSearch::filter(conversations, typed.left(n)));
    }
    state.SetItemsProcessed(state.iterations() * typed.size() * conversations.size());
}
BENCHMARK(BM_LibrarySearchAsTyped)->Arg(5000)->Unit(benchmark::kMillisecond);

// The same keystrokes through the list view's filter model, as the search field drives it.
void BM_LibraryFilterModelAsTyped(benchmark::State& state)
{
    qv::ConversationListModel rows;
    rows.setConversations(library(int(state.range(0))));
    qv::ConversationFilterModel filtered(rows);
    for (auto _ : state) {
        for (qsizetype n = 1; n <= typed.size(); ++n)
            filtered.setSearch(typed.left(n));
        benchmark::DoNotOptimize(filtered.rowCount());
        filtered.setSearch({});
    }
    state.SetItemsProcessed(state.iterations() * (typed.size() + 1) * rows.rowCount());
}
BENCHMARK(BM_LibraryFilterModelAsTyped)->Arg(5000)->Unit(benchmark::kMillisecond);

// A fresh list of 5,000: the row texts are worked out once here, not while painting.
void BM_LibraryListModelLoad(benchmark::State& state)
{
    const QList<ChatDatabase::Conversation> conversations = library(int(state.range(0)));
    for (auto _ : state) {
        qv::ConversationListModel rows;
        rows.setConversations(conversations);
        benchmark::DoNotOptimize(rows.rowCount());
    }
}
BENCHMARK(BM_LibraryListModelLoad)->Arg(5000)->Unit(benchmark::kMillisecond);

} // namespace
