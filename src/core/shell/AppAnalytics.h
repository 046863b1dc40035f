#pragma once

// Usage events sent to the service: one small JSON POST per event, fire-and-forget. Callers on the
// GUI thread return at once; the request runs on the shared client and its outcome, success or
// failure, is dropped. Nothing is queued, stored or retried.

#include <optional>

#include <QJsonObject>
#include <QString>

namespace qv {

class QuorvelAPI;

namespace AppAnalytics {

enum class Milestone {
    opened,
    signedIn,
    accountCreated,
    analysisStarted,
    uploadAccepted,
    participantsNeeded,
    participantsConfirmed,
    readReady,
    readFailed,
    readOpened,
    updateOffered,
};

enum class Cinematic { started, sceneViewed, chartLabOpened };

// What the service may look at for the event; the desktop build always sends its default.
enum class Access { signedIn };

QString eventName(Milestone milestone);
QString eventName(Cinematic event);
std::optional<Milestone> milestoneFromName(const QString& name);
QString accessText(Access access);

// "scene_1" to "scene_10" for indices 0 to 9, "none" otherwise.
QString sceneDimension(std::optional<int> sceneIndex);

// The request body of one event.
QJsonObject payload(const QString& name, const QString& scene, Access access, const QString& visual);

void track(Milestone milestone, Access access = Access::signedIn);
void track(
    Cinematic event, std::optional<int> sceneIndex, Access access, const QString& visual = QStringLiteral("none"));
// "app_opened", at most once per process.
void trackOpenedOnce();

// Tests send through their own client; nullptr returns to the shared one.
void setClientForTesting(QuorvelAPI* api);
// Events sent and not yet answered (or failed).
int eventsInFlight();

} // namespace AppAnalytics

} // namespace qv
