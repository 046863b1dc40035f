#pragma once

// Where the client keeps the service's persistent cookies between launches. The application puts
// them in the desktop keyring; tests use a store in memory. Core only knows this interface.

#include <QByteArray>
#include <qcoro/qcorotask.h>

namespace qv {

class CookieStore
{
public:
    virtual ~CookieStore() = default;

    // The saved cookies, as written by save(); empty when nothing is saved or the store cannot be
    // read. Never throws.
    virtual QCoro::Task<QByteArray> load() = 0;
    // Replaces the saved cookies; empty data removes them. Never throws: a store that cannot be
    // written keeps the session in memory only.
    virtual QCoro::Task<void> save(QByteArray data) = 0;
};

} // namespace qv
