/*
 * Carries a stopped job from its snapshot to the user's answer, with the phase telling the
 * interface where it stands. `load` fetches the snapshot and `apply` turns it into a conversation
 * choice, a who-is-who choice or a failure; `confirm` or `confirmConversation` then sends the
 * answer. Each of these coroutines catches the failure of its request and, after the wait, checks
 * that the model still exists before touching a member.
 */
#include "core/analysis/ParticipantResolveModel.h"

#include "core/api/QuorvelAPIError.h"
#include "core/jobs/ChunkedUploader.h"
#include "core/jobs/JobRequests.h"
#include "core/jobs/RelationshipContext.h"
#include "core/jobs/UploadError.h"

#include <QPointer>

namespace qv {

namespace {


} // namespace

ParticipantResolveModel::ParticipantResolveModel(QString jobId, QuorvelAPI& api, TrackEvent track, QObject* parent)
    : QObject(parent)
    , m_jobId(std::move(jobId))
    , m_api(api)
    , m_track(std::move(track))
    , m_uploader(std::make_shared<ChunkedUploader>(api))
    , m_selection(new ParticipantSelection(this))
{
}

ParticipantResolveModel::~ParticipantResolveModel() = default;

QString ParticipantResolveModel::sentence(const std::exception_ptr& error)
{
    // Rethrowing is how the type behind the pointer is reached, so `error` must not be null.
    // Exceptions of other types get the general sentence.
    try {
        std::rethrow_exception(error);
    } catch (const QuorvelAPIError& apiError) {
        return apiError.errorDescription();
    } catch (const UploadError& uploadError) {
        return uploadError.errorDescription();
    } catch (...) {
        return QStringLiteral("The read couldn't be updated. Please try again.");
    }
}

QCoro::Task<void> ParticipantResolveModel::load()
{
    setPhase(Phase::of(Phase::Kind::loading));
    // Becomes null if the model is destroyed during the wait; past that point members may be used
    // only after checking it.
    const QPointer<ParticipantResolveModel> self(this);
    QCoro::Task<JobSnapshot> request = JobRequests::snapshot(m_api, m_jobId);
    std::optional<JobSnapshot> snapshot;
    std::exception_ptr error;
    try {
        snapshot = co_await request;
    } catch (...) {
        error = std::current_exception();
    }
    if (!self)
        co_return;
    if (error) {
        setPhase(Phase::failedWith(sentence(error)));
        co_return;
    }
    apply(*snapshot);
}

void ParticipantResolveModel::apply(const JobSnapshot& snapshot)
{
    // Assigns and announces a property only when its value differs, so loading the same snapshot
    // again raises no notice signals.
    const auto update = [this](auto& field, const auto& value, void (ParticipantResolveModel::*changed)()) {
        if (field == value)
            return;
        field = value;
        emit(this->*changed)();
    };
    update(m_timestampNotice, snapshot.pendingTimestampNotice(), &ParticipantResolveModel::timestampNoticeChanged);
    update(m_parseQuality, snapshot.qualityReport, &ParticipantResolveModel::parseQualityChanged);
    update(m_extractionNotice, snapshot.pendingExtractionNotice(), &ParticipantResolveModel::extractionNoticeChanged);

    // A pending conversation question comes before who is who: the candidates are not looked at
    // and the selection stays as it was.
    if (const std::optional<QList<ConversationThread>> threads = snapshot.pendingConversationThreads()) {
        // Created without a QObject parent because the shared pointer owns it; a parent would
        // delete it a second time.
        m_conversation = std::make_shared<ConversationChoice>(m_jobId, *threads);
        emit conversationChanged();
        setPhase(Phase::of(Phase::Kind::choosingConversation));
        return;
    }
    const QList<ParticipantCandidate> candidates
        = snapshot.participantCandidates.value_or(QList<ParticipantCandidate> {});
    if (candidates.size() < 2) {
        setPhase(Phase::failedWith(cannotResolveSentence));
        return;
    }
    // Without the sheet's context the only hint is an export that calls the user "Me".
    RelationshipContext context;
    context.userName = QStringLiteral("Me");
    // With "Me" and "Anna" as the only candidates the selection arrives filled in, but the phase
    // is still `choosing`, so nothing is sent until `confirm` is called.
    m_selection->load(candidates, context);
    setPhase(Phase::of(Phase::Kind::choosing));
}

QCoro::Task<void> ParticipantResolveModel::confirm()
{
    const std::optional<QString> me = m_selection->meName();
    const std::optional<QString> them = m_selection->themName();
    if (!m_selection->isValid() || !me || !them)
        co_return;
    setPhase(Phase::of(Phase::Kind::submitting));
    const QPointer<ParticipantResolveModel> self(this);
    // The uploader and the callback are copied into the coroutine because the members go away with
    // the model, while the request and the event after it may still need them.
    const std::shared_ptr<ChunkedUploader> uploader = m_uploader;
    const TrackEvent track = m_track;
    // Confirming while the extraction notice is shown acknowledges it.
    QCoro::Task<void> request
        = uploader->confirmParticipants(m_jobId, *me, *them, std::nullopt, m_extractionNotice.has_value());
    std::exception_ptr error;
    try {
        co_await request;
    } catch (...) {
        error = std::current_exception();
    }
    // Comes before the check of `self`, so an accepted answer is counted even when the model has
    // gone meanwhile.
    if (!error && track)
        track(participantsConfirmedEvent);
    if (!self)
        co_return;
    if (!error) {
        setPhase(Phase::of(Phase::Kind::done));
        co_return;
    }
    // The answer is not sent again by itself: `load` leads back to a choice or a failure, and the
    // user has to confirm once more.
    if (ExtractionNotice::isReviewRequired(error)) {
        // The reload brings the notice in, so the next confirmation carries the acknowledgement.
        QCoro::Task<void> reload = load();
        co_await reload;
        co_return;
    }
    setPhase(Phase::failedWith(sentence(error)));
}

QCoro::Task<void> ParticipantResolveModel::confirmConversation()
{
    if (!m_conversation)
        co_return;
    setPhase(Phase::of(Phase::Kind::submitting));
    const QPointer<ParticipantResolveModel> self(this);
    // Holds this choice for the length of the request, even if a later snapshot replaces
    // `m_conversation`.
    const std::shared_ptr<ConversationChoice> choice = m_conversation;
    // The service may name another job to follow; this errand ends here and the history shows it.
    QCoro::Task<QString> request = choice->submit(m_api);
    std::exception_ptr error;
    try {
        // A refusal before anything is sent, such as a missing selection, also surfaces here and
        // ends in the failed phase.
        co_await request;
    } catch (...) {
        error = std::current_exception();
    }
    if (!self)
        co_return;
    setPhase(error ? Phase::failedWith(sentence(error)) : Phase::of(Phase::Kind::done));
}

void ParticipantResolveModel::setPhase(const Phase& phase)
{
    // The comparison covers the failure sentence as well, so a failed phase with a different
    // sentence is still announced.
    if (m_phase == phase)
        return;
    m_phase = phase;
    emit phaseChanged();
}

} // namespace qv
