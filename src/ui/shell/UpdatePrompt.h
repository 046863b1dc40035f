#pragma once

// The modal offer of a newer version. On Linux nothing installs itself: accepting opens the
// version's download page.

#include <QString>

class QWidget;

namespace qv::UpdatePrompt {

QString messageText(const QString& version);
QString informativeText();
// True when the user chose "Open Download Page".
bool ask(const QString& version, QWidget* parent = nullptr);

} // namespace qv::UpdatePrompt
