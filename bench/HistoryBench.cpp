#include "core/jobs/HistoryAPI.h"
#include "core/library/HistoryRules.h"
#include "ui/library/HistoryView.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QImage>
#include <QListView>
#include <QPainter>
#include <QScrollBar>

namespace {

const QDateTime now(QDate(2026, 3, 14), QTime(9, 30), Qt::UTC);

// A full history: 50 reads in every situation, with names, counts, scores and long failure notes.
QList<qv::JobSummary> fiftyReads()
{
    QList<qv::JobSummary> jobs;
    for (int i = 0; i < 50; ++i) {
        qv::JobSummary job;
        job.jobId = QStringLiteral("job-%1").arg(i);
        job.fileName = QStringLiteral("WhatsApp Chat with Person %1.zip").arg(i);
        job.createdAt = now.addSecs(-qint64(i) * 5400 - 300);
        job.messageCount = 1200 + i * 3571;
        const qv::JobStatus statuses[] = {qv::JobStatus::completed, qv::JobStatus::processing,
            qv::JobStatus::awaitingParticipants, qv::JobStatus::failed, qv::JobStatus::uploadingChunks};
        job.status = statuses[i % 5];
        if (job.status == qv::JobStatus::completed)
            job.healthScore = 0.4 + i * 0.01;
        if (job.status == qv::JobStatus::failed)
            job.error = QStringLiteral("The export had no messages we could read. It may be an empty chat, or a "
                                       "format we do not read yet. Try exporting it again with media left out.");
        jobs.append(job);
    }
    return jobs;
}

void BM_HistoryOrder50(benchmark::State& state)
{
    const QList<qv::JobSummary> jobs = fiftyReads();
    for (auto _ : state) {
        QList<qv::JobSummary> ordered = qv::HistoryRules::ordered(jobs, now);
        benchmark::DoNotOptimize(ordered);
        benchmark::DoNotOptimize(qv::HistoryRules::attentionCount(jobs, now));
    }
}
BENCHMARK(BM_HistoryOrder50);

// Steps the list 40 pixels at a time, turning back at either end, and paints its viewport each time.
void scrollFrames(benchmark::State& state, qv::HistoryView& view)
{
    QListView* list = view.list();
    QImage image(list->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    int step = 40;
    for (auto _ : state) {
        QScrollBar* bar = list->verticalScrollBar();
        if (bar->value() + step > bar->maximum() || bar->value() + step < 0)
            step = -step;
        bar->setValue(bar->value() + step);
        QPainter painter(&image);
        list->viewport()->render(&painter);
    }
}

// One frame of Command Center's list while it scrolls: the viewport painted after a 40-pixel step.
void BM_CommandCenterScrollFrame50(benchmark::State& state)
{
    qv::HistoryView view(qv::HistoryView::Content {fiftyReads(), false, std::nullopt, now, now}, {});
    view.resize(1000, 760);
    view.show();
    scrollFrames(state, view);
}
BENCHMARK(BM_CommandCenterScrollFrame50)->Unit(benchmark::kMillisecond);

// A redraw of the whole page after the history changed (the header and plate are rebuilt).
void BM_CommandCenterUpdate50(benchmark::State& state)
{
    const QList<qv::JobSummary> jobs = fiftyReads();
    qv::HistoryView view(qv::HistoryView::Content {jobs, false, std::nullopt, now, now}, {});
    view.resize(1000, 760);
    view.show();
    QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
    bool loading = false;
    for (auto _ : state) {
        loading = !loading;
        view.setContent(qv::HistoryView::Content {jobs, loading, std::nullopt, now, now});
        QPainter painter(&image);
        view.render(&painter);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}
BENCHMARK(BM_CommandCenterUpdate50)->Unit(benchmark::kMillisecond);

// A "jobs" reply of `count` rows, each with a file name of `nameLength` characters.
QByteArray jobsReply(int count, int nameLength)
{
    QByteArray body = R"({"jobs":[)";
    const QByteArray padding(std::max(0, nameLength - 12), 'x');
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            body += ',';
        body += R"({"jobId":"job-)" + QByteArray::number(i) + R"(","status":"completed","fileName":"Chat )" + padding
            + QByteArray::number(i % 10'000).rightJustified(5, '0')
            + R"(.zip","createdAt":"2026-03-14T09:00:00Z","messageCount":1234,"healthScore":0.5})";
    }
    return body + "]}";
}

// Command Center opened on a history reply of 100,002 reads (16 MB): the reply read as the history
// reads it, then the page made, shown and painted.
void BM_CommandCenterOpensOnAReplyOf100002Reads(benchmark::State& state)
{
    static const QByteArray body = jobsReply(100'002, 16);
    qsizetype rows = 0;
    for (auto _ : state) {
        const std::optional<QList<qv::JobSummary>> jobs = qv::HistoryAPI::readEnvelope(body);
        qv::HistoryView view(qv::HistoryView::Content {*jobs, false, std::nullopt, now, now}, {});
        view.resize(1000, 760);
        view.show();
        QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&image);
        view.render(&painter);
        rows = view.list()->model()->rowCount();
    }
    state.counters["reply_MB"] = double(body.size()) / 1e6;
    state.counters["rows_shown"] = double(rows);
}
BENCHMARK(BM_CommandCenterOpensOnAReplyOf100002Reads)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// One wheel step of Command Center's list when ten reads have file names of 1.5 MB each: the
// viewport painted after a 40-pixel step.
void BM_CommandCenterScrollFrameTenLongNames(benchmark::State& state)
{
    const std::optional<QList<qv::JobSummary>> jobs = qv::HistoryAPI::readEnvelope(jobsReply(10, 1'500'000));
    qv::HistoryView view(qv::HistoryView::Content {*jobs, false, std::nullopt, now, now}, {});
    view.resize(1000, 500);
    view.show();
    scrollFrames(state, view);
}
BENCHMARK(BM_CommandCenterScrollFrameTenLongNames)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace
