#pragma once

// What the application knows about its own build: the version shown and sent to the service, the
// build number, and the service's base address (built in, or overridden by QV_API_BASE_URL).

#include <QString>
#include <QUrl>

namespace qv::BundleInfo {

inline constexpr const char* kApiBaseUrlVariable = "QV_API_BASE_URL";

QString version();
QString buildNumber();
QUrl builtInApiBaseUrl();

// The product web site (legal pages, help pages, the account page, the update manifest), with no
// path; its pages are built by setting the path.
QUrl siteBaseUrl();

// The base address to use given a candidate override: the candidate when it is a valid absolute
// http(s) address with a host, else the built-in address.
QUrl apiBaseUrlFrom(const QString& overrideValue);

// The base address for this process: the environment's QV_API_BASE_URL when valid, else built in.
QUrl apiBaseUrl();

} // namespace qv::BundleInfo
