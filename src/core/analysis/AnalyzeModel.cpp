/*
 * Drives one read of a conversation from its source to its report and turns what happens into a
 * Stage and change signals. A run starts with a thread, a mail correspondent or a file; the first
 * two are read and written to a transcript on worker threads, then uploaded, and the progress
 * comes back as UploadPhase values that apply() maps to stages. Errors meet in land(), which shows
 * a failure or, once a job exists, may leave the read detached to be picked up again. A coroutine
 * may outlive the model or its run, so after a wait it goes through its Ticket before touching the
 * model again. reset() makes earlier tickets void by raising m_generation.
 */
#include "core/analysis/AnalyzeModel.h"

#include "core/api/QuorvelAPI.h"
#include "core/api/QuorvelAPIError.h"
#include "core/api/ReportInsightsAPI.h"
#include "core/jobs/ChunkedUploader.h"
#include "core/jobs/JobFollower.h"
#include "core/jobs/UploadError.h"
#include "core/library/ReadTitles.h"
#include "core/shell/AutoUpdate.h"
#include "core/shell/ReadNotifier.h"
#include "core/util/Clock.h"
#include "core/util/Detached.h"
#include "core/util/FileError.h"
#include "core/util/Offloaded.h"
#include "core/util/OwnedTempFile.h"

#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

namespace qv {

namespace {

// The one sentence a failed read shows for an error.
QString sentenceOf(const std::exception_ptr& error)
{
    // Rethrowing is the way to get at the type inside an exception_ptr. The first matching clause
    // wins, so the errors with a sentence of their own stand before the general std::exception.
    try {
        std::rethrow_exception(error);
    } catch (const QuorvelAPIError& apiError) {
        return apiError.errorDescription();
    } catch (const UploadError& uploadError) {
        return uploadError.errorDescription();
    } catch (const ChatDatabase::ReadError& readError) {
        return readError.errorDescription();
    } catch (const ThreadExporter::ExportError& exportError) {
        return exportError.errorDescription();
    } catch (const FileError& fileError) {
        return fileError.message();
    } catch (const std::exception& other) {
        return QString::fromLocal8Bit(other.what());
    } catch (...) {
        return QStringLiteral("The read couldn't be finished. Please try again.");
    }
}

// How a run with a job on the server ends. Both failed values show the sentence, but
// failedByServer also counts as a failed read; both detached values leave the job to be followed
// later, and detachedToResume also schedules that by itself.
enum class Landing { failed, failedByServer, detached, detachedToResume };

// Asked by land() only once a job id is known. Running out of waiting time or being cancelled ends
// our watching, not necessarily the job, so neither is shown as a failure.
Landing landingOf(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const UploadError& uploadError) {
        if (uploadError.kind() == UploadError::Kind::analysisFailed)
            return Landing::failedByServer;
        if (uploadError.kind() == UploadError::Kind::timedOutWaiting)
            return Landing::detached;
        return Landing::failed;
    } catch (const Cancelled&) {
        return Landing::detached;
    } catch (const QuorvelAPIError& apiError) {
        // Transport failures arrive here as the network case, which is retryable.
        return apiError.isRetryable() ? Landing::detachedToResume : Landing::failed;
    } catch (...) {
        return Landing::failed;
    }
}

// The short constructor passes an empty path, which picks ChatDatabase's own default; another path
// opens that file instead.
ChatDatabase databaseAt(const QString& path)
{
    return path.isEmpty() ? ChatDatabase() : ChatDatabase(QUrl::fromLocalFile(path));
}

// Kept outside the coroutines: GCC 12 mishandles string literals and conditional expressions there.
QString meLabel()
{
    return QStringLiteral("Me");
}

// The label the transcript uses for the other person, masked or not.
QString contactLabel(const ThreadExporter::Output& output)
{
    return output.participants.isEmpty() ? QStringLiteral("Counterparty") : output.participants.last();
}

QString keyed(const char* prefix, const QString& jobId)
{
    return QLatin1String(prefix) + jobId;
}

} // namespace

// Null once the model is destroyed (its destructor clears life->model) or a later reset() has
// raised the generation. The answer holds only until the next suspension, so coroutines ask again
// after each wait that can outlast the run.
AnalyzeModel* AnalyzeModel::Ticket::model() const
{
    AnalyzeModel* model = life ? life->model : nullptr;
    return model && model->m_generation == generation ? model : nullptr;
}

AnalyzeModel::AnalyzeModel(QObject* parent)
    : AnalyzeModel(QuorvelAPI::shared(), Clock::system(), Sleeper::system(), QString(), parent)
{
}

// m_life is shared with the tickets and points back here, so they can learn of the model's end
// without owning it. The uploader is shared so that a suspended coroutine can keep it alive past
// the model.
AnalyzeModel::AnalyzeModel(
    QuorvelAPI& api, Clock& clock, Sleeper& sleeper, const QString& chatDatabasePath, QObject* parent)
    : QObject(parent)
    , m_api(api)
    , m_clock(clock)
    , m_sleeper(sleeper)
    , m_db(databaseAt(chatDatabasePath))
    , m_uploader(std::make_shared<ChunkedUploader>(api, clock, sleeper))
    , m_life(std::make_shared<Life>(Life {this}))
    , m_selection(std::make_unique<ParticipantSelection>())
{
}

AnalyzeModel::~AnalyzeModel()
{
    // First, so that an operation resumed by the cancellation below finds the model gone.
    m_life->model = nullptr;
    // The quick figures' watch has a cancellation source of its own, which cancelling m_lifetime
    // does not reach.
    if (m_preReportWatch)
        m_preReportWatch->cancel();
    m_lifetime.cancel();
    // The list holds weak pointers: a transcript whose owners are gone is skipped, and one still
    // held by a suspended upload is removed now instead of when that coroutine ends.
    for (const std::weak_ptr<OwnedTempFile>& weak : m_transcripts) {
        if (const std::shared_ptr<OwnedTempFile> file = weak.lock())
            file->remove();
    }
    // Nothing of this model is prepared or uploaded any more.
    if (m_stage.kind == Stage::Kind::reading || m_stage.kind == Stage::Kind::preparing
        || m_stage.kind == Stage::Kind::uploading)
        AutoUpdate::shared().setLocalWorkInFlight(false);
}

// True while work goes on without the user. A read that waits for an answer, is detached, finished
// or failed does not count as running.
bool AnalyzeModel::isRunning() const
{
    switch (m_stage.kind) {
    case Stage::Kind::reading:
    case Stage::Kind::preparing:
    case Stage::Kind::uploading:
    case Stage::Kind::analyzing:
        return true;
    default:
        return false;
    }
}

QString AnalyzeModel::notificationTitle() const
{
    return m_displayTitle.isEmpty() ? defaultNotificationTitle : m_displayTitle;
}

AnalyzeModel::Ticket AnalyzeModel::ticket() const
{
    return Ticket {m_life, m_generation};
}

void AnalyzeModel::setStage(const Stage& stage)
{
    // Every assignment, also of the same stage: the update prompt waits while work runs here.
    const bool localWork = stage.kind == Stage::Kind::reading || stage.kind == Stage::Kind::preparing
        || stage.kind == Stage::Kind::uploading;
    AutoUpdate::shared().setLocalWorkInFlight(localWork);
    // A repeated stage stops here, after the updater has been told, so that progress reported
    // twice with the same figures emits no signals.
    if (m_stage == stage)
        return;
    m_stage = stage;
    Q_EMIT stageChanged();
    Q_EMIT changed();
}

// Cancels the quick figures' watch but not an upload or a following: those run on under
// m_lifetime, and their phases and errors are dropped because their ticket no longer matches.
void AnalyzeModel::reset()
{
    // Whatever an earlier run still reports belongs to that run from now on.
    ++m_generation;
    setStage(Stage::idle());
    m_autoResumes = 0;
    if (m_preReportWatch) {
        m_preReportWatch->cancel();
        m_preReportWatch.reset();
    }
    m_preReport.reset();
    m_receipt.reset();
    m_jobId.reset();
    m_conversation.reset();
    m_startedAt.reset();
    m_isReasking = false;
    m_timestampNotice.reset();
    m_parseQuality.reset();
    m_extractionNotice.reset();
    m_autoConfirmed.clear();
    m_confirmedJobs.clear();
    // setStage() above may already have signalled while the fields below it still held the old
    // run's values, so listeners are told once more when all of them are cleared.
    Q_EMIT changed();
}

// The ticket is taken after reset(), which raises the generation: with m_generation at 3, the new
// run's ticket carries 4. One taken before would be void at once. The title is left empty here;
// analyze() and analyzeMail() fill it, and a read from a file goes without.
AnalyzeModel::Ticket AnalyzeModel::beginRun()
{
    reset();
    m_startedAt = m_clock.now();
    m_reported.clear();
    m_readTitle.reset();
    AppAnalytics::track(AppAnalytics::Milestone::analysisStarted);
    ReadNotifier::shared().requestPermissionIfNeeded();
    Q_EMIT changed();
    return ticket();
}

std::optional<QString> AnalyzeModel::titleForRead() const
{
    return m_displayTitle.isEmpty() ? std::nullopt : std::optional(m_displayTitle);
}

// True only the first time a key is seen in a run, and callers hang their notification on that.
// Keys join the event and the job, such as "ready." and the id, so a second job in the same run is
// reported in its own right. beginRun() empties the set; reset() alone does not.
bool AnalyzeModel::reportOnce(AppAnalytics::Milestone milestone, const QString& key)
{
    if (m_reported.contains(key))
        return false;
    m_reported.insert(key);
    AppAnalytics::track(milestone);
    return true;
}

// The callback captures the ticket and not the model, so the uploader may keep and call it after
// the model has gone or moved on to another run; the phase is then ignored.
std::function<void(const UploadPhase&)> AnalyzeModel::forwarder(const Ticket& ticket) const
{
    return [ticket](const UploadPhase& phase) {
        if (AnalyzeModel* model = ticket.model())
            model->apply(phase);
    };
}

// Weak, so that this list never keeps a transcript alive; the coroutine and the receipt own it.
// Entries that have expired are dropped first, which keeps the list from growing over many runs.
void AnalyzeModel::keepTranscript(const std::shared_ptr<OwnedTempFile>& file)
{
    std::erase_if(m_transcripts, [](const std::weak_ptr<OwnedTempFile>& weak) { return weak.expired(); });
    m_transcripts.push_back(file);
}

// Runs ---------------------------------------------------------------------------------------------

QCoro::Task<void> AnalyzeModel::analyze(ChatDatabase::Conversation conversation)
{
    const Ticket run = beginRun();
    m_readTitle = titleForRead();
    setStage(Stage::reading());
    // The worker gets copies of the database and the id, because the model may be destroyed while
    // the thread is being read.
    const ChatDatabase db = m_db;
    const qint64 chatId = conversation.id;
    auto reading = QtConcurrent::run(
        [db, chatId] { return offload<QList<ChatDatabase::Message>>([&] { return db.messages(chatId); }); });
    const Offloaded<QList<ChatDatabase::Message>> read = co_await reading;
    // From here on members are reached through self: after the wait, this may point to a destroyed
    // model.
    AnalyzeModel* self = run.model();
    if (!self)
        co_return;
    if (read.error) {
        self->land(read.error);
        co_return;
    }
    self->setStage(Stage::preparing());
    // The switches as they are once the thread has been read.
    const VitrelVeil::Options veil = self->m_veil;
    const QList<ChatDatabase::Message> messages = read.value;
    std::function<ThreadExporter::Output()> write
        = [conversation, messages, veil] { return ThreadExporter::exportConversation(conversation, messages, veil); };
    QCoro::Task<void> rest = self->exportAndUpload(std::move(write), run);
    co_await rest;
}

QCoro::Task<void> AnalyzeModel::analyzeMail(MailStore::Correspondent correspondent, QSet<QString> myAddresses)
{
    const Ticket run = beginRun();
    m_readTitle = titleForRead();
    setStage(Stage::reading());
    const QString address = correspondent.id;
    auto reading = QtConcurrent::run([address, myAddresses] {
        return offload<QList<MailStore::MailMessage>>([&] { return MailStore::messages(address, myAddresses); });
    });
    const Offloaded<QList<MailStore::MailMessage>> read = co_await reading;
    AnalyzeModel* self = run.model();
    if (!self)
        co_return;
    if (read.error) {
        self->land(read.error);
        co_return;
    }
    // An empty mailbox result is no error to the store, so it is turned into a failure here,
    // before a transcript is written and uploaded.
    if (read.value.isEmpty()) {
        self->setStage(Stage::failed(noMailMessagesSentence));
        co_return;
    }
    self->setStage(Stage::preparing());
    const VitrelVeil::Options veil = self->m_veil;
    const QList<MailStore::MailMessage> messages = read.value;
    std::function<ThreadExporter::Output()> write = [correspondent, messages, veil] {
        return ThreadExporter::exportCorrespondent(correspondent, messages, veil);
    };
    QCoro::Task<void> rest = self->exportAndUpload(std::move(write), run);
    co_await rest;
}

QCoro::Task<void> AnalyzeModel::analyzeFile(QString filePath)
{
    const Ticket run = beginRun();
    setStage(Stage::preparing());
    // The file goes up unchanged; the contact is named as the user typed it, possibly not at all.
    RelationshipContext context = m_context;
    context.userName = meLabel();
    context.reconcile();
    m_sentContext = context;
    // No transcript is handed over, so upload() removes nothing and the user's own file stays
    // where it is.
    QCoro::Task<void> sending = upload(filePath, context, run, nullptr);
    co_await sending;
}

QCoro::Task<void> AnalyzeModel::exportAndUpload(std::function<ThreadExporter::Output()> write, Ticket run)
{
    auto writing = QtConcurrent::run([write] { return offload<ThreadExporter::Output>(write); });
    const Offloaded<ThreadExporter::Output> written = co_await writing;
    AnalyzeModel* self = run.model();
    // A transcript nobody will send is removed with the last copy of its output, here.
    if (!self)
        co_return;
    if (written.error) {
        self->land(written.error);
        co_return;
    }
    const ThreadExporter::Output output = written.value;
    self->m_receipt = output;
    // Registered before the upload starts, so that the destructor can remove the file while the
    // upload is still suspended.
    self->keepTranscript(output.file);
    Q_EMIT self->changed();

    // The contact must carry the label the transcript uses, not the name the user typed, or the
    // two would not match when names are masked. The result is kept in m_sentContext because the
    // participant picker is later loaded with it.
    RelationshipContext context = self->m_context;
    context.userName = meLabel();
    context.contactName = contactLabel(output);
    context.reconcile();
    self->m_sentContext = context;
    QCoro::Task<void> sending = self->upload(output.filePath(), context, run, output.file);
    co_await sending;
}

QCoro::Task<void> AnalyzeModel::upload(
    QString filePath, RelationshipContext context, Ticket run, std::shared_ptr<OwnedTempFile> transcript)
{
    // Only locals from here on: the model may be reset or gone when the upload call returns.
    const std::shared_ptr<ChunkedUploader> uploader = m_uploader;
    const CancellationToken token = m_lifetime.token();
    // The returned handle is not used: progress arrives through the forwarder, and only an
    // exception needs handling afterwards.
    QCoro::Task<ChunkedUploader::Handle> sending
        = uploader->upload(filePath, context, std::nullopt, forwarder(run), token);
    std::exception_ptr error;
    try {
        co_await sending;
    } catch (...) {
        error = std::current_exception();
    }
    // The transcript lives through the upload and the following, and not a moment longer.
    if (transcript)
        transcript->remove();
    if (!error)
        co_return;
    if (AnalyzeModel* self = run.model())
        self->land(error);
}

// Following ----------------------------------------------------------------------------------------

void AnalyzeModel::apply(const UploadPhase& phase)
{
    // Reached through forwarder(), so the phase belongs to the current run.
    switch (phase.kind) {
    case UploadPhase::Kind::jobCreated:
        // From this point land() has a job to return to, and an error may detach the read instead
        // of failing it.
        m_jobId = phase.jobId;
        if (m_readTitle)
            ReadTitles::shared().remember(phase.jobId, *m_readTitle);
        Q_EMIT changed();
        reportOnce(AppAnalytics::Milestone::uploadAccepted, keyed("accepted.", phase.jobId));
        watchPreReport(phase.jobId);
        return;
    case UploadPhase::Kind::uploading:
        // 3 of 4 parts sent gives 0.75. A total below 1 gives 0.0, which avoids dividing by zero.
        setStage(Stage::uploading(phase.total < 1 ? 0.0 : double(phase.sent) / double(phase.total)));
        return;
    case UploadPhase::Kind::finalizing:
        // Counted as analyzing and no longer as uploading, so setStage() also tells the updater
        // that no local work is left.
        setStage(Stage::analyzing(0, finishingUploadMessage));
        return;
    case UploadPhase::Kind::preparing:
        setStage(Stage::preparing());
        return;
    case UploadPhase::Kind::analyzing:
        setStage(Stage::analyzing(phase.percent, phase.message));
        return;
    case UploadPhase::Kind::awaitingParticipants:
        handleParticipants(phase);
        return;
    case UploadPhase::Kind::chooseConversation:
        handleConversation(phase);
        return;
    case UploadPhase::Kind::completed:
        setStage(Stage::finished(phase.jobId));
        // A job followed again may report its completion again; the stage is set each time, but
        // the user is notified once per run.
        if (reportOnce(AppAnalytics::Milestone::readReady, keyed("ready.", phase.jobId)))
            ReadNotifier::shared().readReady(phase.jobId, notificationTitle());
        return;
    }
}

void AnalyzeModel::land(const std::exception_ptr& error)
{
    const QString sentence = sentenceOf(error);
    if (!m_jobId) {
        // Nothing exists on the server yet: whatever went wrong, the run failed.
        setStage(Stage::failed(sentence));
        return;
    }
    const QString jobId = *m_jobId;
    switch (landingOf(error)) {
    case Landing::failedByServer:
        setStage(Stage::failed(sentence));
        reportOnce(AppAnalytics::Milestone::readFailed, keyed("failed.", jobId));
        return;
    case Landing::detached:
        setStage(Stage::detached(jobId));
        return;
    case Landing::detachedToResume:
        // The stage comes before the schedule: autoResume() goes on only if it finds the model
        // detached from this very job.
        setStage(Stage::detached(jobId));
        scheduleAutoResume(jobId);
        return;
    case Landing::failed:
        setStage(Stage::failed(sentence));
        return;
    }
}

// Each automatic attempt waits one step longer than the last: one autoResumeStep, then two, then
// three, until maxAutoResumes is reached. The count starts over only in reset(), so a successful
// resume does not renew it.
void AnalyzeModel::scheduleAutoResume(const QString& jobId)
{
    if (m_autoResumes >= maxAutoResumes)
        return;
    ++m_autoResumes;
    const std::chrono::milliseconds wait = m_autoResumes * autoResumeStep;
    detached(autoResume(ticket(), jobId, wait, &m_sleeper, m_lifetime.token()));
}

// Sleeper and token are passed in so that the wait itself needs nothing from the model, which may
// be gone when it ends.
QCoro::Task<void> AnalyzeModel::autoResume(
    Ticket run, QString jobId, std::chrono::milliseconds wait, Sleeper* sleeper, CancellationToken token)
{
    try {
        QCoro::Task<void> nap = sleeper->sleep(wait, token);
        co_await nap;
    } catch (...) {
        // An interrupted wait counts as over; the checks below decide.
    }
    AnalyzeModel* self = run.model();
    // The user may have looked in the meantime, or started over.
    if (!self || self->m_stage.kind != Stage::Kind::detached || self->m_stage.jobId != jobId)
        co_return;
    QCoro::Task<void> resuming = self->resumeFollowing();
    co_await resuming;
}

// Does nothing without a job. Leaving the detached stage also makes an automatic resume whose wait
// ends in the meantime give up, so the two do not follow the job at once.
QCoro::Task<void> AnalyzeModel::resumeFollowing()
{
    if (!m_jobId)
        co_return;
    setStage(Stage::analyzing(0, checkingOnReadMessage));
    QCoro::Task<void> following = follow(*m_jobId, ticket());
    co_await following;
}

// The uploader, the forwarder and the token are taken before the first suspension, while the model
// is known to exist. The id is a copy, as m_jobId may change during the wait.
QCoro::Task<void> AnalyzeModel::follow(QString jobId, Ticket run)
{
    const std::shared_ptr<ChunkedUploader> uploader = m_uploader;
    QCoro::Task<void> following
        = uploader->follow(jobId, JobFollower::defaultTimeout, forwarder(run), m_lifetime.token());
    std::exception_ptr error;
    try {
        co_await following;
    } catch (...) {
        error = std::current_exception();
    }
    if (!error)
        co_return;
    if (AnalyzeModel* self = run.model())
        self->land(error);
}

// Questions ----------------------------------------------------------------------------------------

void AnalyzeModel::handleParticipants(const UploadPhase& phase)
{
    const QString jobId = phase.jobId;
    // A question for a job that has already been answered is a second question. It is then left to
    // the user, even when the selection looks settled.
    m_isReasking = m_confirmedJobs.contains(jobId);
    m_timestampNotice = phase.notice;
    m_extractionNotice = phase.extraction;
    m_parseQuality = phase.quality;
    m_selection->load(phase.candidates, m_sentContext);
    Q_EMIT changed();

    const std::optional<QString> me = m_selection->meName();
    const std::optional<QString> them = m_selection->themName();
    // Anything the user should see first (a notice, a second question) keeps the picker open.
    const bool answerAlone = m_selection->isSettled() && !m_isReasking && !phase.notice && !phase.extraction && me
        && them && !m_autoConfirmed.contains(jobId);
    if (answerAlone) {
        // Remembered per job, so that an automatic answer is given at most once and a repeated
        // question opens the picker.
        m_autoConfirmed.insert(jobId);
        setStage(Stage::analyzing(0, confirmingParticipantsMessage));
        detached(submitParticipants(jobId, *me, *them));
        return;
    }
    if (m_isReasking)
        m_selection->withdrawAutomaticReason();
    setStage(Stage::needsParticipants(jobId));
    if (reportOnce(AppAnalytics::Milestone::participantsNeeded, keyed("participants.", jobId)))
        ReadNotifier::shared().needsParticipants(jobId, notificationTitle());
}

void AnalyzeModel::handleConversation(const UploadPhase& phase)
{
    const QString jobId = phase.jobId;
    // Shared, so that a submission under way can hold the choice while reset() clears the member.
    m_conversation = std::make_shared<ConversationChoice>(jobId, phase.threads);
    setStage(Stage::needsConversation(jobId));
    Q_EMIT changed();
    // Same event and notification as the who-is-who question, under a key of its own.
    if (reportOnce(AppAnalytics::Milestone::participantsNeeded, keyed("conversation.", jobId)))
        ReadNotifier::shared().needsParticipants(jobId, notificationTitle());
}

// Without a valid selection and both names nothing is sent and the stage stays as it is, with the
// question still open.
QCoro::Task<void> AnalyzeModel::confirmSelectedParticipants(QString jobId)
{
    const std::optional<QString> me = m_selection->meName();
    const std::optional<QString> them = m_selection->themName();
    if (!m_selection->isValid() || !me || !them)
        co_return;
    QCoro::Task<void> submitting = submitParticipants(jobId, *me, *them);
    co_await submitting;
}

QCoro::Task<void> AnalyzeModel::submitParticipants(QString jobId, QString me, QString them)
{
    const Ticket run = ticket();
    // Marked before sending, so that a question arriving after a failed or refused answer already
    // counts as a repeat.
    m_confirmedJobs.insert(jobId);
    setStage(Stage::analyzing(0, confirmingParticipantsMessage));
    // Read before the wait, since the notice is cleared after a successful answer. It is true only
    // when the question carried an extraction notice, which the user has then had in the picker;
    // automatic answers are given only without one.
    const bool acknowledge = m_extractionNotice.has_value();
    const std::shared_ptr<ChunkedUploader> uploader = m_uploader;
    const CancellationToken token = m_lifetime.token();
    const std::function<void(const UploadPhase&)> forward = forwarder(run);

    // Once sent, the answer stands even when the sheet closes; following it needs the model.
    QCoro::Task<void> confirming = uploader->confirmParticipants(jobId, me, them, std::nullopt, acknowledge);
    std::exception_ptr error;
    try {
        co_await confirming;
    } catch (...) {
        error = std::current_exception();
    }
    if (!error) {
        AppAnalytics::track(AppAnalytics::Milestone::participantsConfirmed);
        AnalyzeModel* self = run.model();
        if (!self)
            co_return;
        self->m_extractionNotice.reset();
        Q_EMIT self->changed();
        // Figures fetched before the answer name "You" by the service's guess; the answer may differ.
        self->refetchPreReport(jobId);
        QCoro::Task<void> following = uploader->follow(jobId, JobFollower::defaultTimeout, forward, token);
        try {
            co_await following;
        } catch (...) {
            error = std::current_exception();
        }
        if (!error)
            co_return;
    }
    if (!run.model())
        co_return;
    // Tested while error still holds the refusal; it is cleared below so that only the outcome of
    // the second following reaches land().
    if (ExtractionNotice::isReviewRequired(error)) {
        // The service wants the extraction notice seen first: its next question carries it, and
        // this job already counts as answered, so the user is asked.
        QCoro::Task<void> again = uploader->follow(jobId, JobFollower::defaultTimeout, forward, token);
        error = nullptr;
        try {
            co_await again;
        } catch (...) {
            error = std::current_exception();
        }
        if (!error)
            co_return;
    }
    if (AnalyzeModel* self = run.model())
        self->land(error);
}

QCoro::Task<void> AnalyzeModel::confirmConversation()
{
    if (!m_conversation)
        co_return;
    const Ticket run = ticket();
    setStage(Stage::analyzing(0, openingConversationMessage));
    // This copy keeps the choice alive while submit() is suspended, even if the run is reset.
    const std::shared_ptr<ConversationChoice> choice = m_conversation;
    QCoro::Task<QString> submitting = choice->submit(m_api);
    QString nextJobId;
    std::exception_ptr error;
    try {
        nextJobId = co_await submitting;
    } catch (...) {
        error = std::current_exception();
    }
    AnalyzeModel* self = run.model();
    if (!self)
        co_return;
    if (error) {
        // The choice stays, so the user can pick again.
        self->land(error);
        co_return;
    }
    // The chosen conversation goes on under a new job id. It is stored before following, so that a
    // later error detaches from the new job and not from the one that asked. The ticket stays
    // valid, because the run has not been reset.
    self->m_jobId = nextJobId;
    self->m_conversation.reset();
    Q_EMIT self->changed();
    QCoro::Task<void> following = self->follow(nextJobId, run);
    co_await following;
}

// Quick figures ------------------------------------------------------------------------------------

void AnalyzeModel::watchPreReport(const QString& jobId)
{
    // One watch per run, even when the job is reported again.
    if (m_preReportWatch)
        return;
    // A source apart from m_lifetime lets reset() stop the polling alone. It stays set after the
    // polling has ended, so a run starts no second watch.
    m_preReportWatch = std::make_shared<CancellationSource>();
    detached(pollPreReport(ticket(), jobId, &m_api, &m_sleeper, m_preReportWatch->token()));
}

void AnalyzeModel::refetchPreReport(const QString& jobId)
{
    // Under the watch's token when there is one, so that reset() stops this look too.
    const CancellationToken token = m_preReportWatch ? m_preReportWatch->token() : m_lifetime.token();
    detached(fetchPreReportOnce(ticket(), jobId, &m_api, token));
}

// A single look that replaces the figures only when a report can be shown; otherwise those already
// there stay.
QCoro::Task<void> AnalyzeModel::fetchPreReportOnce(Ticket run, QString jobId, QuorvelAPI* api, CancellationToken token)
{
    ReportInsightsAPI insights(*api);
    QCoro::Task<std::optional<PreReport>> fetching = insights.preReport(jobId, token);
    const std::optional<PreReport> report = co_await fetching;
    if (token.isCancelled() || !report || !report->isRenderable())
        co_return;
    if (AnalyzeModel* self = run.model()) {
        self->m_preReport = report;
        Q_EMIT self->changed();
    }
}

// Fetches at most preReportAttempts times, with a wait after each fruitless try, and ends at the
// first report that can be shown. The token is checked again after the fetch, so a watch cancelled
// during it does not write its result.
QCoro::Task<void> AnalyzeModel::pollPreReport(
    Ticket run, QString jobId, QuorvelAPI* api, Sleeper* sleeper, CancellationToken token)
{
    ReportInsightsAPI insights(*api);
    for (int attempt = 0; attempt < preReportAttempts; ++attempt) {
        if (token.isCancelled())
            co_return;
        QCoro::Task<std::optional<PreReport>> fetching = insights.preReport(jobId, token);
        const std::optional<PreReport> report = co_await fetching;
        if (token.isCancelled())
            co_return;
        if (report && report->isRenderable()) {
            if (AnalyzeModel* self = run.model()) {
                self->m_preReport = report;
                Q_EMIT self->changed();
            }
            co_return;
        }
        try {
            QCoro::Task<void> nap = sleeper->sleep(preReportInterval, token);
            co_await nap;
        } catch (...) {
            // An interrupted wait counts as over; a cancelled watch ends at the top.
        }
    }
}

// Values the sheet writes --------------------------------------------------------------------------

void AnalyzeModel::setDisplayTitle(const QString& title)
{
    if (m_displayTitle == title)
        return;
    m_displayTitle = title;
    Q_EMIT changed();
}

// A run copies these options once its messages have been read, so a change made after that applies
// to the next run and not to the transcript being written.
void AnalyzeModel::setVeil(const VitrelVeil::Options& veil)
{
    if (m_veil == veil)
        return;
    m_veil = veil;
    Q_EMIT changed();
}

} // namespace qv
