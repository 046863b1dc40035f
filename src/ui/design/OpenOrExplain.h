#pragma once

// Opening an address from a view: when the desktop refuses it, the user is told so in one sentence
// that names the address, in the design's alert over the view's window, with a button that copies it.

#include "platform/UrlOpener.h"

class QWidget;

namespace qv::VitrelUI {

class Alert;

// Opens `url` through `opener`; on a refusal shows the alert over `anchor`'s window and returns false.
bool openOrExplain(const UrlOpener& opener, const QUrl& url, QWidget* anchor);
// The alert for a refused address, already open (window-modal over `anchor`, deleted on close).
Alert* explainRefusal(const QUrl& url, QWidget* anchor);

} // namespace qv::VitrelUI
