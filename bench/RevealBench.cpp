#include "core/report/ReportAPI.h"
#include "core/reveal/RevealPresentation.h"
#include "core/util/Settings.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

namespace {

// What the reveal does on the GUI thread between a fetched report and the first scene on screen:
// the resume point read and every scene's finding card, black-screen lines and beats and signal
// playback, plus the closing lines. The exhibits and the signal lab's data are built on a worker
// and are not part of it. Target: under 20 ms for the sample report on one core.
void BM_PrepareSampleReport(benchmark::State& state)
{
    const qv::JobReport job = qv::ReportAPI::sample();
    QTemporaryDir dir;
    qv::Settings settings(dir.filePath(QStringLiteral("settings.ini")));
    settings.setResumeScene(qv::ReportAPI::sampleJobId, 3);
    for (auto _ : state) {
        benchmark::DoNotOptimize(settings.resumeScene(qv::ReportAPI::sampleJobId));
        benchmark::DoNotOptimize(qv::RevealPresentation::prepare(*job.report, job.metrics));
    }
}
BENCHMARK(BM_PrepareSampleReport)->Unit(benchmark::kMillisecond);

} // namespace
