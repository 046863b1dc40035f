/*
 * Checks for updates by fetching a small JSON manifest and comparing its build number with the
 * installed one. Background and user checks share one path and differ only in that a user check
 * also reports failure or being up to date. A newer build goes to the callback given to start,
 * together with an action that opens the download page, so start has to run before the first
 * check. Settings hold the switches and the time of the last successful check.
 */
#include "platform/SiteUpdateBackend.h"

#include "core/util/BundleInfo.h"
#include "core/util/Settings.h"
#include "platform/UrlOpener.h"

#include <chrono>
#include <cmath>
#include <memory>

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

namespace qv {

namespace {

const QString automaticChecksKey = QStringLiteral("updates/automaticChecks");
const QString automaticDownloadsKey = QStringLiteral("updates/automaticDownloads");
const QString lastCheckedKey = QStringLiteral("updates/lastChecked");
constexpr qint64 manifestCap = 65536;
constexpr std::chrono::seconds checkDeadline {30};

bool isAcceptableSource(const QUrl& url)
{
    if (url.scheme() == QStringLiteral("https"))
        return !url.host().isEmpty();
    return url.scheme() == QStringLiteral("http") && url.host() == QStringLiteral("127.0.0.1");
}

} // namespace

SiteUpdateBackend::SiteUpdateBackend(QUrl manifestUrl, QObject* parent)
    : QObject(parent)
    , m_manifestUrl(std::move(manifestUrl))
    , m_network(new QNetworkAccessManager(this))
{
}

QUrl SiteUpdateBackend::defaultManifestUrl()
{
    QUrl url = BundleInfo::siteBaseUrl();
    // Only the path is replaced; scheme and host stay those of the site's base address.
    url.setPath(QStringLiteral("/linux/latest.json"));
    return url;
}

QUrl SiteUpdateBackend::downloadPageUrl()
{
    QUrl url = BundleInfo::siteBaseUrl();
    url.setPath(QStringLiteral("/linux.html"));
    return url;
}

std::optional<SiteUpdateBackend::Manifest> SiteUpdateBackend::readManifest(const QByteArray& body)
{
    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    // A missing version or one that isn't a string reads as empty, and is refused below.
    const QString version = object.value(QStringLiteral("version")).toString().trimmed();
    const QJsonValue build = object.value(QStringLiteral("build"));
    if (version.isEmpty() || version.size() > 40 || !build.isDouble())
        return std::nullopt;
    const double number = build.toDouble();
    // JSON numbers are doubles, so the range is checked before the cast: 2e9 still fits an int,
    // and a fraction such as 12.5 is refused rather than rounded down.
    if (number < 0 || number > 2e9 || number != std::floor(number))
        return std::nullopt;
    return Manifest {version, int(number)};
}

void SiteUpdateBackend::start(UpdateReady onReady)
{
    m_onReady = std::move(onReady);
}

bool SiteUpdateBackend::automaticChecks() const
{
    return Settings::shared().boolean(automaticChecksKey, true);
}

void SiteUpdateBackend::setAutomaticChecks(bool on)
{
    Settings::shared().setBoolean(automaticChecksKey, on);
}

void SiteUpdateBackend::setAutomaticDownloads(bool on)
{
    // Nothing is ever downloaded here; the switch is kept so it reads back as set.
    Settings::shared().setBoolean(automaticDownloadsKey, on);
}

void SiteUpdateBackend::checkInBackground()
{
    check(false);
}

void SiteUpdateBackend::checkByUser()
{
    check(true);
}

std::optional<QDateTime> SiteUpdateBackend::lastChecked() const
{
    return Settings::shared().dateTime(lastCheckedKey);
}

void SiteUpdateBackend::check(bool byUser)
{
    // A background check gives up silently here; only a user is waiting for an answer.
    if (!isAcceptableSource(m_manifestUrl)) {
        if (byUser)
            Q_EMIT userCheckFinished(QStringLiteral("Updates can't be checked from this build."));
        return;
    }
    QNetworkRequest request(m_manifestUrl);
    // This limit is on a stalled transfer, in milliseconds. A site that keeps trickling bytes
    // never meets it, which is why checkDeadline also bounds the whole request.
    request.setTransferTimeout(15000);
    // The manifest comes from the product site itself: a redirect to any other origin is refused.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    QNetworkReply* reply = m_network->get(request);
    // Qt reads no further ahead than the cap while the app is busy elsewhere.
    reply->setReadBufferSize(manifestCap + 1);
    // A manifest is a few dozen bytes: a longer body, or a site that never finishes, is not one.
    auto body = std::make_shared<QByteArray>();
    connect(reply, &QNetworkReply::readyRead, reply, [reply, body] {
        // Reading may go one byte past the cap, which is enough to tell a body that is too long:
        // 65536 bytes pass, the 65537th aborts the request.
        body->append(reply->read(manifestCap + 1 - body->size()));
        if (body->size() > manifestCap)
            reply->abort();
    });
    // With the reply as context, the timer is dropped when the reply is deleted first.
    QTimer::singleShot(checkDeadline, reply, [reply] {
        if (reply->isRunning())
            reply->abort();
    });
    // An aborted request also ends here, with an error set, so cap, deadline and network failures
    // share one path.
    connect(reply, &QNetworkReply::finished, this, [this, reply, body, byUser] {
        reply->deleteLater();
        // Bytes may still be buffered when the reply finishes; the same limit applies to them.
        body->append(reply->read(manifestCap + 1 - body->size()));
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const bool answered = reply->error() == QNetworkReply::NoError && status == 200 && body->size() <= manifestCap;
        const std::optional<Manifest> manifest = answered ? readManifest(*body) : std::nullopt;
        if (!manifest) {
            if (byUser)
                Q_EMIT userCheckFinished(
                    QStringLiteral("Quorvel couldn't reach its update page. Check your connection and try again."));
            return;
        }
        // Stored only after a valid manifest, so a failed check leaves the earlier time in place.
        Settings::shared().setDateTime(lastCheckedKey, QDateTime::currentDateTime());
        // Only a strictly higher build is offered: with 41 installed, 42 is and 41 isn't. The
        // version text is for display and takes no part in the comparison.
        if (manifest->build > AutoUpdate::installedBuild() && m_onReady) {
            m_onReady(manifest->version, [this] {
                // Runs when the receiver of the callback calls it, not during the check; if the
                // opener reports failure, the address goes out by signal instead.
                if (const QUrl page = downloadPageUrl(); !systemUrlOpener()(page))
                    Q_EMIT downloadPageRefused(page);
            });
        } else if (byUser) {
            Q_EMIT userCheckFinished(QStringLiteral("Quorvel is up to date."));
        }
    });
}

} // namespace qv
