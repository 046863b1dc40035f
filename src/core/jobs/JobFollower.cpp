/*
 * Follows a job to a settled state. follow() runs watchStream(), hands a settling status to
 * settle(), and otherwise reconnects or falls back to followByPolling(). Progress from the stream
 * and snapshots from polling both become phases in report(), whose return value tells the polling
 * loop when to stop. One deadline, fixed when follow() starts, covers the streams and the polling
 * together.
 */
#include "core/jobs/JobFollower.h"

#include "core/jobs/JobRequests.h"
#include "core/jobs/JobStatusStream.h"
#include "core/jobs/ParticipantConfirmation.h"
#include "core/jobs/UploadError.h"

#include <cmath>
#include <stdexcept>

namespace qv {

namespace {

enum class AfterStream { reconnect, poll };

} // namespace

JobFollower::JobFollower(QuorvelAPI& api, Clock& clock, Sleeper& sleeper)
    : m_api(api)
    , m_clock(clock)
    , m_sleeper(sleeper)
{
}

bool JobFollower::report(const JobSnapshot& snapshot, const QString& jobId, const PhaseCallback& onPhase)
{
    switch (snapshot.status) {
    case JobStatus::uploadingChunks:
    case JobStatus::uploadFinalizing:
        onPhase(UploadPhase::makeFinalizing());
        return false;
    case JobStatus::pending:
    case JobStatus::preparing:
    case JobStatus::processing:
        onPhase(UploadPhase::makeAnalyzing(snapshot.progressPercentage.value_or(0.0), snapshot.progressMessage,
            snapshot.messageCount, snapshot.totalMessages));
        return false;
    case JobStatus::awaitingParticipants:
        // A pending choice of conversation comes before the question of who is who, so only one of
        // the two phases is reported per snapshot.
        if (const auto threads = snapshot.pendingConversationThreads()) {
            onPhase(UploadPhase::makeChooseConversation(jobId, *threads));
        } else {
            onPhase(UploadPhase::makeAwaitingParticipants(jobId,
                snapshot.participantCandidates.value_or(QList<ParticipantCandidate>()),
                snapshot.pendingTimestampNotice(), snapshot.qualityReport, snapshot.pendingExtractionNotice()));
        }
        return true;
    case JobStatus::completed:
        onPhase(UploadPhase::makeCompleted(jobId));
        return true;
    case JobStatus::failed:
        throw UploadError::analysisFailed(snapshot.error);
    }
    // Reached only by a value outside the cases above; it counts as not settled, so polling goes
    // on.
    return false;
}

QCoro::Task<void> JobFollower::follow(
    QString jobId, std::chrono::milliseconds timeout, PhaseCallback onPhase, CancellationToken token)
{
    // Computed once and handed to followByPolling(), so falling back to polling does not grant the
    // job a fresh timeout.
    const QDateTime deadline = m_clock.now().addMSecs(timeout.count());
    int reconnections = 0;
    for (;;) {
        if (!(m_clock.now() < deadline))
            throw UploadError::timedOutWaiting();
        token.throwIfCancelled();

        // The outcome of one stream attempt is decided inside the handler and acted on after it:
        // a coroutine cannot wait inside a catch block.
        AfterStream next = AfterStream::reconnect;
        try {
            const std::optional<JobStatus> status = co_await watchStream(jobId, onPhase, token);
            if (status) {
                // Runs inside the try on purpose: when fetching the fresh snapshot fails with a
                // retryable error, the loop opens another stream instead of giving up.
                co_await settle(*status, jobId, onPhase);
                co_return;
            }
        } catch (const Cancelled&) {
            throw Cancelled();
        } catch (const UploadError&) {
            // This is how settle() ends a failed job. Without this clause the catch-all below
            // would take it for a broken stream and start following again.
            throw;
        } catch (...) {
            const std::exception_ptr error = std::current_exception();
            // Tested before the service-error check, so that a job whose stream is not found is
            // polled whatever isRetryable() says of that error.
            if (JobRequests::isNotFound(error))
                next = AfterStream::poll;
            else if (JobRequests::isServiceError(error) && !JobRequests::isRetryable(error)
                && !JobRequests::isDecodingFailure(error))
                throw;
            // Anything else (a retryable or unreadable reply, a broken stream) is worth another try.
        }

        // The count is compared before it grows, so there are at most three streams: the first
        // with 0 reconnections, then 1, then 2. The third goes straight to polling without the
        // reconnect delay.
        if (next == AfterStream::poll || reconnections >= 2) {
            co_await followByPolling(jobId, deadline, onPhase, token);
            co_return;
        }
        co_await m_sleeper.sleep(JobStatusStream::reconnectDelay, token);
        ++reconnections;
    }
}

// A settling snapshot is not reported here; only its status goes back, and settle() reports the
// phase. Snapshots after it in the same batch are left unread.
QCoro::Task<std::optional<JobStatus>> JobFollower::watchStream(
    QString jobId, PhaseCallback onPhase, CancellationToken token)
{
    auto frames = JobStatusStream::frames(jobId, m_api, token, m_streamIdleTimeout);
    for (auto it = co_await frames.begin(); it != frames.end(); co_await ++it) {
        for (const JobSnapshot& snapshot : *it) {
            // Checked for each snapshot, since one step of the stream can bring several and none
            // may be reported after a cancel.
            token.throwIfCancelled();
            switch (snapshot.status) {
            case JobStatus::awaitingParticipants:
            case JobStatus::completed:
            case JobStatus::failed:
                co_return snapshot.status;
            default:
                report(snapshot, jobId, onPhase);
            }
        }
    }
    co_return std::nullopt;
}

QCoro::Task<void> JobFollower::settle(JobStatus status, QString jobId, PhaseCallback onPhase)
{
    switch (status) {
    case JobStatus::awaitingParticipants: {
        // If this reply still said processing, report() would announce progress and follow() would
        // return without a settled phase, hence the status set below.
        JobSnapshot fresh = co_await snapshot(jobId);
        // The stream said the job waits on the user; the fresh snapshot gives the details.
        fresh.status = JobStatus::awaitingParticipants;
        report(fresh, jobId, onPhase);
        co_return;
    }
    case JobStatus::completed:
        onPhase(UploadPhase::makeCompleted(jobId));
        co_return;
    case JobStatus::failed: {
        std::optional<QString> message;
        // The message is an extra: if fetching it fails, the job is still reported as failed, only
        // without a text.
        try {
            message = (co_await snapshot(jobId)).error;
        } catch (...) {
            message.reset();
        }
        throw UploadError::analysisFailed(message);
    }
    default:
        co_return;
    }
}

QCoro::Task<JobSnapshot> JobFollower::snapshot(QString jobId)
{
    co_return co_await JobRequests::snapshot(m_api, jobId);
}

QCoro::Task<void> JobFollower::followByPolling(
    QString jobId, QDateTime deadline, PhaseCallback onPhase, CancellationToken token)
{
    token.throwIfCancelled();
    // Kept as a double so that rounding for the sleep does not add up: 1500, 1875, 2343.75,
    // 2929.69 and so on, held at 6000 from the eighth wait.
    double intervalMs = double(firstPollInterval.count());
    int failuresInARow = 0;
    for (;;) {
        if (!(m_clock.now() < deadline))
            throw UploadError::timedOutWaiting();

        // Stays empty after a retryable failure, which carries the outcome out of the catch block
        // to the back-off below.
        std::optional<JobSnapshot> polled;
        try {
            polled = co_await snapshot(jobId);
        } catch (...) {
            const std::exception_ptr error = std::current_exception();
            // With pollRetries at 8, failures one to eight are waited out; the ninth finds the
            // counter at 8 and is rethrown.
            if (!JobRequests::isRetryable(error) || failuresInARow >= pollRetries)
                throw;
        }

        if (polled) {
            // Outside the try, so the analysisFailed that report() throws leaves at once and is
            // not counted as a failed poll.
            if (report(*polled, jobId, onPhase))
                co_return;
            co_await m_sleeper.sleep(std::chrono::milliseconds(std::llround(intervalMs)), token);
            token.throwIfCancelled();
            intervalMs = std::min(intervalMs * 1.25, double(longestPollInterval.count()));
            // Only the failure count starts over; the interval keeps the length it had reached
            // before the failures.
            failuresInARow = 0;
        } else {
            // The shift gives 2, 4, 8 and 16 s for counts 0 to 3; count 4 would give 32 and is cut
            // to 30.
            const auto backOff
                = std::min<std::chrono::seconds>(std::chrono::seconds(2 << failuresInARow), std::chrono::seconds(30));
            co_await m_sleeper.sleep(backOff, token);
            token.throwIfCancelled();
            ++failuresInARow;
        }
    }
}

QCoro::Task<void> JobFollower::confirmParticipants(QString jobId, QString meName, QString themName,
    std::optional<QMap<QString, QString>> displayNames, bool acknowledgeExtraction)
{
    // The mapping holds one entry per name: the same name twice cannot say who is who.
    if (meName.isEmpty() || themName.isEmpty() || meName == themName)
        throw std::invalid_argument("The two participants must be two different, non-empty names.");
    // The confirmation is a temporary passed by reference; it lives until this whole co_await
    // expression ends, so the request can still read it.
    co_await JobRequests::participants(
        m_api, jobId, ParticipantConfirmation::make(meName, themName, std::move(displayNames), acknowledgeExtraction));
}

} // namespace qv
