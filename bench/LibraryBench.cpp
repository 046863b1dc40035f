#include "ConversationFixtures.h"
#include "core/library/ConversationListModel.h"
#include "core/library/ConversationSearch.h"

#include <benchmark/benchmark.h>

namespace {

using qv::ChatDatabase;
using qv::test::largeLibrary;

// Typing "oskar w" one character at a time: each keystroke filters the whole library again.
const QString typed = QStringLiteral("oskar w");

void BM_LibrarySearchAsTyped(benchmark::State& state)
{
    const QList<ChatDatabase::Conversation> conversations = largeLibrary(int(state.range(0)));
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
    rows.setConversations(largeLibrary(int(state.range(0))));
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
    const QList<ChatDatabase::Conversation> conversations = largeLibrary(int(state.range(0)));
    for (auto _ : state) {
        qv::ConversationListModel rows;
        rows.setConversations(conversations);
        benchmark::DoNotOptimize(rows.rowCount());
    }
}
BENCHMARK(BM_LibraryListModelLoad)->Arg(5000)->Unit(benchmark::kMillisecond);

} // namespace
