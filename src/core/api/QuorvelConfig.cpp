/*
 * Takes the base address, version and build from BundleInfo and turns the latter two into request
 * headers.
 */
#include "core/api/QuorvelConfig.h"

#include "core/util/BundleInfo.h"

namespace qv::QuorvelConfig {

QUrl apiBaseURL()
{
    return BundleInfo::apiBaseUrl();
}

QList<QPair<QByteArray, QByteArray>> clientHeaders(const QString& version, const QString& build)
{
    QList<QPair<QByteArray, QByteArray>> headers { { "X-Client-Platform", "linux" } };
    // An empty build or version gets no header at all; with both empty, the platform header stands
    // alone.
    if (!build.isEmpty())
        headers.append({ "X-Client-Build", build.toUtf8() });
    if (!version.isEmpty())
        headers.append({ "X-Client-Version", version.toUtf8() });
    return headers;
}

QList<QPair<QByteArray, QByteArray>> clientHeaders()
{
    return clientHeaders(BundleInfo::version(), BundleInfo::buildNumber());
}

} // namespace qv::QuorvelConfig
