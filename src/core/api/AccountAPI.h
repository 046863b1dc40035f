#pragma once

// The two privacy operations on the user's account: asking the service to delete the account, and
// fetching an export of the user's data. Both throw QuorvelAPIError unchanged.

#include "core/api/QuorvelAPI.h"

#include <QByteArray>
#include <qcoro/qcorotask.h>

namespace qv {

class AccountAPI
{
public:
    static constexpr const char* deletionConfirmation = "DELETE_MY_ACCOUNT";

    explicit AccountAPI(QuorvelAPI& api = QuorvelAPI::shared());

    QCoro::Task<void> deleteAccount();
    // The export exactly as the service sends it; the account page saves it to a file. When `cancel`
    // fires the download ends as a cancelled request does.
    QCoro::Task<QByteArray> exportData(CancellationToken cancel = {});

private:
    QuorvelAPI* m_api;
};

} // namespace qv
