#pragma once

// Opens web pages and folders in the user's desktop applications. Code that opens something takes
// an opener, so tests can record the address instead of starting a browser.

#include <functional>

#include <QUrl>

namespace qv {

using UrlOpener = std::function<bool(const QUrl&)>;

// Hands the address to the desktop (browser for web pages, file manager for folders).
UrlOpener systemUrlOpener();

} // namespace qv
