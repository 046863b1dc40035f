#pragma once

// Watches one job on the service until it settles and turns what the service says into upload
// phases: the job's event stream first, opened again twice 3 s apart when it ends without a final
// word, then polling the job with a growing interval (1.5 s, times 1.25 after each poll, at most
// 6 s) and a back-off while the service fails (2, 4, 8, 16, then 30 s; the ninth failure in a row
// ends it), until the job completes, fails, waits on the user or the deadline passes. Nothing is
// stopped on the service when following ends; a later follow starts afresh.
//
// Also sends the user's answer to "who is who". Holds no state between calls; every wait goes
// through the injected sleeper and the deadline is read from the injected clock.

#include "core/jobs/JobSnapshot.h"
#include "core/jobs/UploadPhase.h"
#include "core/util/Cancellation.h"
#include "core/util/Clock.h"

#include <chrono>
#include <functional>
#include <optional>

#include <QDateTime>
#include <QMap>
#include <QString>
#include <qcoro/qcorotask.h>

namespace qv {

class QuorvelAPI;

class JobFollower
{
public:
    using PhaseCallback = std::function<void(const UploadPhase&)>;

    static constexpr std::chrono::seconds defaultTimeout { 10800 };
    static constexpr std::chrono::milliseconds firstPollInterval { 1500 };
    static constexpr std::chrono::milliseconds longestPollInterval { 6000 };
    static constexpr int pollRetries = 8;

    JobFollower(QuorvelAPI& api, Clock& clock = Clock::system(), Sleeper& sleeper = Sleeper::system());

    // Returns once the job has settled; the last phase reported says how (completed, awaiting
    // participants or choose conversation). Throws UploadError (analysisFailed, timedOutWaiting),
    // QuorvelAPIError of a kind following does not retry, or Cancelled.
    QCoro::Task<void> follow(
        QString jobId, std::chrono::milliseconds timeout, PhaseCallback onPhase, CancellationToken token = {});

    // Reads one stream: reports progress and returns the first settling status, or none when the
    // stream ends without one. The stream's own errors pass through.
    QCoro::Task<std::optional<JobStatus>> watchStream(
        QString jobId, PhaseCallback onPhase, CancellationToken token = {});
    // Reports the final phase for a settling status, fetching a fresh snapshot where it needs one.
    QCoro::Task<void> settle(JobStatus status, QString jobId, PhaseCallback onPhase);
    // One snapshot of the job; the client's errors pass through.
    QCoro::Task<JobSnapshot> snapshot(QString jobId);
    QCoro::Task<void> followByPolling(
        QString jobId, QDateTime deadline, PhaseCallback onPhase, CancellationToken token = {});

    // Sends which sender is the user and which the other person. The names must be different and
    // not empty (std::invalid_argument otherwise, before anything is sent).
    QCoro::Task<void> confirmParticipants(QString jobId, QString meName, QString themName,
        std::optional<QMap<QString, QString>> displayNames, bool acknowledgeExtraction);

    // The longest silence a status stream is allowed (90 s); tests shorten it.
    void setStreamIdleTimeout(std::chrono::milliseconds idle) { m_streamIdleTimeout = idle; }

    // Maps one snapshot to its phase. Returns true when the job has settled; throws analysisFailed
    // for a failed job.
    static bool report(const JobSnapshot& snapshot, const QString& jobId, const PhaseCallback& onPhase);

private:
    QuorvelAPI& m_api;
    Clock& m_clock;
    Sleeper& m_sleeper;
    std::chrono::milliseconds m_streamIdleTimeout { std::chrono::seconds(90) };
};

} // namespace qv
