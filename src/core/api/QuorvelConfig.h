#pragma once

// Where the service is and how the application introduces itself to it.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

namespace qv::QuorvelConfig {

// The built-in base address, or QV_API_BASE_URL from the environment when it is a valid address.
QUrl apiBaseURL();

// Sent with every request: "X-Client-Platform", then "X-Client-Build" and "X-Client-Version" when
// the build knows them.
QList<QPair<QByteArray, QByteArray>> clientHeaders();
QList<QPair<QByteArray, QByteArray>> clientHeaders(const QString& version, const QString& build);

} // namespace qv::QuorvelConfig
