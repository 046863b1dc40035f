#include "core/util/BundleInfo.h"

#include <QtGlobal>

namespace qv::BundleInfo {

QUrl apiBaseUrlFrom(const QString& overrideValue)
{
    // Not trimmed: a value of spaces is not empty, and it does not parse as an address either.
    if (!overrideValue.isEmpty()) {
        const QUrl candidate(overrideValue, QUrl::StrictMode);
        const QString scheme = candidate.scheme();
        if (candidate.isValid() && !candidate.isRelative() && !candidate.host().isEmpty()
            && (scheme == QLatin1String("http") || scheme == QLatin1String("https")))
            return candidate;
    }
    return builtInApiBaseUrl();
}

QUrl apiBaseUrl()
{
    return apiBaseUrlFrom(qEnvironmentVariable(kApiBaseUrlVariable));
}

} // namespace qv::BundleInfo
