/*
 * Builds usage events as JSON and posts them without waiting for the answer. Both track overloads
 * turn an enum value into its wire name and meet in send, which wraps the payload in an endpoint
 * and starts the detached coroutine post. The test client, the opened-once flag and the in-flight
 * counter are process-wide variables without a lock, so they rely on callers staying on one
 * thread.
 */
#include "core/shell/AppAnalytics.h"

#include "core/api/QuorvelAPI.h"

#include <QJsonArray>
#include <QPointer>
#include <QScopeGuard>

namespace qv::AppAnalytics {

namespace {

// Not owned. The pointer clears itself when the test client is destroyed, and client() then
// returns to the shared one.
QPointer<QuorvelAPI> testClient;
bool openedThisLaunch = false;
int inFlight = 0;

QuorvelAPI& client()
{
    return testClient ? *testClient : QuorvelAPI::shared();
}

// Runs detached: nobody awaits it, so it swallows its own failures.
QCoro::Task<void> post(Endpoint endpoint)
{
    // A QCoro task starts running as soon as it is called, so the event is counted before track
    // returns.
    ++inFlight;
    // The guard lives in the coroutine's frame, so the count goes down after an answer and after
    // an exception alike.
    const auto done = qScopeGuard([] { --inFlight; });
    try {
        QCoro::Task<QByteArray> request = client().sendRaw(std::move(endpoint));
        co_await request;
    } catch (...) {
        // A lost event is neither retried nor reported.
    }
}

void send(const QString& name, const QString& scene, Access access, const QString& visual)
{
    Endpoint endpoint {
        .path = QStringLiteral("analytics/cinematic"),
        .method = "POST",
        .body = Endpoint::Body::json(payload(name, scene, access, visual)),
        .skipCSRF = true,
        .timeout = 10,
    };
    // The returned task is dropped on purpose: the coroutine runs on without its handle. The
    // endpoint is a by-value parameter and so lives in the coroutine's frame, not on this stack.
    post(std::move(endpoint));
}

} // namespace

QString eventName(Milestone milestone)
{
    // These strings go over the wire as event names. An enumerator without a case here would fall
    // through to the empty string below and be sent without a name.
    switch (milestone) {
    case Milestone::opened:
        return QStringLiteral("app_opened");
    case Milestone::signedIn:
        return QStringLiteral("app_signed_in");
    case Milestone::accountCreated:
        return QStringLiteral("app_account_created");
    case Milestone::analysisStarted:
        return QStringLiteral("app_analysis_started");
    case Milestone::uploadAccepted:
        return QStringLiteral("app_upload_accepted");
    case Milestone::participantsNeeded:
        return QStringLiteral("app_participants_needed");
    case Milestone::participantsConfirmed:
        return QStringLiteral("app_participants_confirmed");
    case Milestone::readReady:
        return QStringLiteral("app_read_ready");
    case Milestone::readFailed:
        return QStringLiteral("app_read_failed");
    case Milestone::readOpened:
        return QStringLiteral("app_read_opened");
    case Milestone::updateOffered:
        return QStringLiteral("app_update_offered");
    }
    return {};
}

QString eventName(Cinematic event)
{
    switch (event) {
    case Cinematic::started:
        return QStringLiteral("cinematic_started");
    case Cinematic::sceneViewed:
        return QStringLiteral("cinematic_scene_viewed");
    case Cinematic::chartLabOpened:
        return QStringLiteral("cinematic_chart_lab_opened");
    }
    return {};
}

std::optional<Milestone> milestoneFromName(const QString& name)
{
    // Relies on the enumerators being consecutive from 0 with updateOffered as the last one; a
    // milestone added after it would not be found unless this bound moves too.
    for (int i = 0; i <= int(Milestone::updateOffered); ++i) {
        if (eventName(Milestone(i)) == name)
            return Milestone(i);
    }
    return std::nullopt;
}

QString accessText(Access access)
{
    switch (access) {
    case Access::signedIn:
        return QStringLiteral("signed_in");
    }
    return {};
}

QString sceneDimension(std::optional<int> sceneIndex)
{
    // The empty optional is tested first because the comparisons dereference it.
    if (!sceneIndex || *sceneIndex < 0 || *sceneIndex > 9)
        return QStringLiteral("none");
    return QStringLiteral("scene_%1").arg(*sceneIndex + 1);
}

QJsonObject payload(const QString& name, const QString& scene, Access access, const QString& visual)
{
    const QJsonObject dimensions {
        {QStringLiteral("scene"), scene},
        {QStringLiteral("surface"), QStringLiteral("desktop")},
        {QStringLiteral("access"), accessText(access)},
        {QStringLiteral("visual"), visual},
    };
    const QJsonObject event {{QStringLiteral("name"), name}, {QStringLiteral("dimensions"), dimensions}};
    return QJsonObject {{QStringLiteral("events"), QJsonArray {event}}};
}

void track(Milestone milestone, Access access)
{
    // A milestone belongs to no scene and no visual, so both carry the text "none" and the body
    // keeps the same four dimensions as a cinematic event.
    send(eventName(milestone), QStringLiteral("none"), access, QStringLiteral("none"));
}

void track(Cinematic event, std::optional<int> sceneIndex, Access access, const QString& visual)
{
    send(eventName(event), sceneDimension(sceneIndex), access, visual);
}

void trackOpenedOnce()
{
    if (openedThisLaunch)
        return;
    // Set before sending, so an event that fails to arrive is not sent again by a later call.
    openedThisLaunch = true;
    track(Milestone::opened);
}

void setClientForTesting(QuorvelAPI* api)
{
    testClient = api;
}

int eventsInFlight()
{
    return inFlight;
}

} // namespace qv::AppAnalytics
