#pragma once

// Process-wide announcements that any part of the application may post and any window may follow:
// an expired session, menu commands, a read to open. One instance, living on the GUI thread; post
// from another thread with a queued call.

#include <QObject>
#include <QString>

namespace qv {

class Broadcasts : public QObject
{
    Q_OBJECT

public:
    // Names as the rest of the system knows them.
    static constexpr const char* kSessionExpired = "qv.sessionExpired";
    static constexpr const char* kCommandReload = "qv.command.reload";
    static constexpr const char* kCommandShowTab = "qv.command.showTab";
    static constexpr const char* kCommandFocusSearch = "qv.command.focusSearch";
    static constexpr const char* kOpenRead = "qv.openRead";

    static Broadcasts& instance();

Q_SIGNALS:
    // A request outside the sign-in paths was refused with HTTP 401.
    void sessionExpired();
    void commandReload();
    // The tab's title.
    void commandShowTab(const QString& title);
    void commandFocusSearch();
    // The job id of the read to open.
    void openRead(const QString& jobId);

private:
    Broadcasts() = default;
};

} // namespace qv
