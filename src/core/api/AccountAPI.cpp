/*
 * Sends two privacy requests through a QuorvelAPI client that it points to but does not own, so
 * the client must outlive this object and its running requests.
 */
#include "core/api/AccountAPI.h"

#include <QJsonObject>

namespace qv {

AccountAPI::AccountAPI(QuorvelAPI& api)
    : m_api(&api)
{
}

QCoro::Task<void> AccountAPI::deleteAccount()
{
    const QJsonObject body {{QStringLiteral("confirmation"), QLatin1String(deletionConfirmation)}};
    Endpoint endpoint {.path = QStringLiteral("privacy/user-deletion"),
        .method = "POST",
        .body = Endpoint::Body::json(body),
        .timeout = 60};
    // The reply body is dropped; returning without an exception is the only sign of success.
    co_await m_api->sendRaw(std::move(endpoint));
}

QCoro::Task<QByteArray> AccountAPI::exportData(CancellationToken cancel)
{
    // Grows with the user's reads, like the report.
    Endpoint endpoint {
        .path = QStringLiteral("privacy/export-my-data"), .timeout = 120, .replySize = Endpoint::ReplySize::large};
    co_return co_await m_api->sendRaw(std::move(endpoint), std::move(cancel));
}

} // namespace qv
