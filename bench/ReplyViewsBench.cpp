// The views of the service's replies at their largest, the old way against the new in one run:
// the who-is-who choice of a snapshot naming 194,000 senders (each kept, sorted and matched against
// the role words before, the 2,000 with the most messages now) and of one sender named by a
// megabyte; a text of one word of 100,000 characters laid out (whole before, with a break every
// 1,000 characters now); and a chat answer of 40,000 characters painted under its arrival's fade
// (the whole turn through an opacity effect before; a turn that tall now arrives without one).

#include "StandInService.h"

#include "RunTask.h"
#include "core/analysis/ParticipantResolver.h"
#include "core/analysis/ParticipantSelection.h"
#include "core/api/QuorvelAPI.h"
#include "core/api/ReportChatReply.h"
#include "core/insights/ReportChatModel.h"
#include "ui/design/Vitrel.h"
#include "ui/reading/ReadingText.h"
#include "ui/reading/ReportChatPanel.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLayout>
#include <QScrollArea>
#include <QTextCursor>

namespace {

using namespace qv;

// As many senders as the sweep's snapshot grown to the reply cap: a name, a count and a sample line.
QList<ParticipantCandidate> manySenders()
{
    QList<ParticipantCandidate> candidates;
    for (int i = 0; i < 194'318; ++i)
        candidates.append(ParticipantCandidate {QStringLiteral("Sender %1").arg(i), qint64((i * 7919) % 4000),
            {QStringLiteral("See you at the station at eight.")}});
    return candidates;
}

// Two senders, the first named by a megabyte of words.
QList<ParticipantCandidate> longName()
{
    return {ParticipantCandidate {QStringLiteral("Jordan ") + QStringLiteral("word ").repeated(200'000), 120, {}},
        ParticipantCandidate {QStringLiteral("Sam"), 80, {}}};
}

// The resolver before the change: every name normalised, whatever its length.
std::optional<ParticipantResolver::Resolution> oldResolve(
    const QList<ParticipantCandidate>& candidates, const RelationshipContext& context)
{
    using namespace ParticipantResolver;
    if (candidates.size() < 2)
        return std::nullopt;
    QList<QString> normalised;
    normalised.reserve(candidates.size());
    for (const ParticipantCandidate& candidate : candidates)
        normalised.append(normalize(candidate.name));
    const auto matchesIn = [&](const QSet<QString>& words) {
        QList<qsizetype> found;
        for (qsizetype i = 0; i < normalised.size(); ++i)
            if (words.contains(normalised[i]))
                found.append(i);
        return found;
    };
    const auto matchesOf = [&](const QString& name, qsizetype except) {
        QList<qsizetype> found;
        if (name.isEmpty())
            return found;
        for (qsizetype i = 0; i < normalised.size(); ++i)
            if (i != except && normalised[i] == name)
                found.append(i);
        return found;
    };
    const QList<qsizetype> selfMatches = matchesIn(selfNames());
    const QList<qsizetype> otherMatches = matchesIn(otherNames());
    if (selfMatches.size() == 1 && otherMatches.size() == 1)
        return Resolution {candidates[selfMatches[0]].name, candidates[otherMatches[0]].name, roleLabelsReason};
    if (selfMatches.size() == 1 && candidates.size() == 2)
        return Resolution {
            candidates[selfMatches[0]].name, candidates[selfMatches[0] == 0 ? 1 : 0].name, markedSideReason};
    const QList<qsizetype> userMatches = matchesOf(normalize(context.userName.trimmed()), -1);
    if (userMatches.size() != 1)
        return std::nullopt;
    const qsizetype user = userMatches[0];
    const QList<qsizetype> contactMatches = matchesOf(normalize(context.contactName.trimmed()), user);
    if (contactMatches.size() == 1)
        return Resolution {candidates[user].name, candidates[contactMatches[0]].name, contextNamesReason};
    if (candidates.size() == 2)
        return Resolution {candidates[user].name, candidates[user == 0 ? 1 : 0].name, userNameReason};
    return std::nullopt;
}

// The selection's loading before the change: every candidate kept and sorted, all of them matched.
QList<ParticipantCandidate> oldLoad(const QList<ParticipantCandidate>& candidates, const RelationshipContext& context)
{
    QList<ParticipantCandidate> sorted = candidates;
    std::stable_sort(sorted.begin(), sorted.end(), [](const ParticipantCandidate& a, const ParticipantCandidate& b) {
        return a.messageCount.value_or(0) > b.messageCount.value_or(0);
    });
    benchmark::DoNotOptimize(oldResolve(candidates, context));
    return sorted;
}

RelationshipContext asTheSheetAsks()
{
    RelationshipContext context;
    context.userName = QStringLiteral("Me");
    return context;
}

void whoIsWho(benchmark::State& state, const QList<ParticipantCandidate>& candidates, bool old)
{
    const RelationshipContext context = asTheSheetAsks();
    for (auto _ : state) {
        if (old) {
            state.counters["kept"] = double(oldLoad(candidates, context).size());
        } else {
            ParticipantSelection selection;
            selection.load(candidates, context);
            state.counters["kept"] = double(selection.candidates().size());
        }
    }
}

void BM_WhoIsWhoManySenders_Old(benchmark::State& state)
{
    whoIsWho(state, manySenders(), true);
}
BENCHMARK(BM_WhoIsWhoManySenders_Old)->Unit(benchmark::kMillisecond);

void BM_WhoIsWhoManySenders_New(benchmark::State& state)
{
    whoIsWho(state, manySenders(), false);
}
BENCHMARK(BM_WhoIsWhoManySenders_New)->Unit(benchmark::kMillisecond);

void BM_WhoIsWhoLongName_Old(benchmark::State& state)
{
    whoIsWho(state, longName(), true);
}
BENCHMARK(BM_WhoIsWhoLongName_Old)->Unit(benchmark::kMillisecond);

void BM_WhoIsWhoLongName_New(benchmark::State& state)
{
    whoIsWho(state, longName(), false);
}
BENCHMARK(BM_WhoIsWhoLongName_New)->Unit(benchmark::kMillisecond);

// A text of one word made and measured at the chat's width, as a turn's text is: inserted as it
// came (before), or through ReadingText::plain (now).
void oneWord(benchmark::State& state, bool old)
{
    const QString word(state.range(0), QLatin1Char('x'));
    const QFont font = Vitrel::Typography::body(13.5);
    for (auto _ : state) {
        std::unique_ptr<ReadingText> text;
        if (old) {
            text = std::make_unique<ReadingText>(font, Vitrel::Palette::textShell, 4);
            QTextCursor cursor(text->document());
            cursor.setBlockFormat(text->blockFormat(0));
            cursor.setBlockCharFormat(text->baseFormat());
            cursor.insertText(word, text->baseFormat());
        } else {
            text.reset(ReadingText::plain(word, font, Vitrel::Palette::textShell, 4));
        }
        state.counters["height"] = text->heightForWidth(640);
    }
}

void BM_OneLongWord_Old(benchmark::State& state)
{
    oneWord(state, true);
}
BENCHMARK(BM_OneLongWord_Old)->Arg(10'000)->Arg(40'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

void BM_OneLongWord_New(benchmark::State& state)
{
    oneWord(state, false);
}
BENCHMARK(BM_OneLongWord_New)->Arg(10'000)->Arg(40'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

// A chat answer of `characters` in words, shown in the panel in a scroll frame of the dossier's
// size; then twelve frames of its arrival painted: through an opacity effect on the whole turn as
// before, or as the panel now shows it (under the effect when it faded in, else as it stands).
void chatArrival(benchmark::State& state, bool old)
{
    const QString response = QStringLiteral("They reply within the hour on most evenings. ")
                                 .repeated(int(state.range(0) / 45))
                                 .left(state.range(0));
    test::StandInService service;
    service.on("GET", QStringLiteral("/csrf-token"), test::StandInReply::json(200, R"({"csrfToken":"t"})"));
    service.on("POST", QStringLiteral("/quorvel/job/bench/ask"), test::StandInReply::json(404, "{}"));
    service.on("POST", QStringLiteral("/quorvel/report-chat"),
        test::StandInReply::json(
            200, QJsonDocument(QJsonObject {{QStringLiteral("response"), response}}).toJson(QJsonDocument::Compact)));
    QuorvelAPI client(service.baseUrl());
    ReportChatModel model {ReportInsightsAPI(client)};
    QScrollArea scroll;
    scroll.setWidgetResizable(true);
    scroll.resize(700, 760);
    auto* panel = new ReportChatPanel(model, QStringLiteral("bench"), 640);
    scroll.setWidget(panel);
    scroll.show();
    QApplication::processEvents();
    test::runTask(model.ask(QStringLiteral("How fast do we reply?"), QStringLiteral("bench")));
    QWidget* turn = panel->findChild<QWidget*>(QStringLiteral("discussed"));
    const bool fades = turn->graphicsEffect() != nullptr;
    // The turn laid out at its full height, its own fade (if any) ended.
    for (int round = 0; round < 20; ++round) {
        QApplication::processEvents();
        panel->layout()->activate();
    }
    turn->setGraphicsEffect(nullptr);
    for (auto _ : state) {
        if (old || fades)
            turn->setGraphicsEffect(new QGraphicsOpacityEffect);
        for (int frame = 1; frame <= 12; ++frame) {
            if (auto* effect = qobject_cast<QGraphicsOpacityEffect*>(turn->graphicsEffect()))
                effect->setOpacity(frame / 12.0);
            else
                turn->update();
            const QImage screen = scroll.grab().toImage();
            benchmark::DoNotOptimize(screen.constBits());
        }
        turn->setGraphicsEffect(nullptr);
    }
    state.counters["turn height"] = turn->height();
    state.counters["fades"] = old || fades;
}

void BM_ChatArrival_Old(benchmark::State& state)
{
    chatArrival(state, true);
}
BENCHMARK(BM_ChatArrival_Old)->Arg(600)->Arg(ReportChatReply::responseLimit)->Unit(benchmark::kMillisecond);

void BM_ChatArrival_New(benchmark::State& state)
{
    chatArrival(state, false);
}
BENCHMARK(BM_ChatArrival_New)->Arg(600)->Arg(ReportChatReply::responseLimit)->Unit(benchmark::kMillisecond);

} // namespace
