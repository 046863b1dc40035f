#pragma once

// Opens web pages and folders in the user's desktop applications. Code that opens something takes
// an opener, so tests can record the address instead of starting a browser.
//
// The desktop may refuse an address at once (no opener at all: the opener returns false) or a moment
// later (xdg-open finds no application for it and says so by its exit status); the later refusal
// reaches the handler set with setLateRefusalHandler().

#include <functional>

#include <QString>
#include <QUrl>

namespace qv {

// Returns whether the desktop took the address.
using UrlOpener = std::function<bool(const QUrl&)>;

// Hands the address to the desktop (browser for web pages, file manager for folders).
UrlOpener systemUrlOpener();

// Told of an address the desktop took and then could not open; called on the GUI thread.
void setLateRefusalHandler(std::function<void(const QUrl&)> handler);

// How an address is shown and copied: a folder as its path, anything else as its full address.
QString shownAddress(const QUrl& url);
// The one sentence that says the desktop refused the address, naming it.
QString refusedSentence(const QUrl& url);

} // namespace qv
