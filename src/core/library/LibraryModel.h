#pragma once

// The Messages library behind the Messages tab: whether the database can be read, the conversations
// of the last successful load, whether a load runs and why the last one failed, and a one-time flag
// raised when access turns on after this run had found it off (the library view's banner).
//
// Loads run the database read on a worker thread and always store their outcome, whoever started
// them; they never overlap. Every setter notifies only on a real change.

#include "core/sources/ChatDatabase.h"
#include "core/sources/FullDiskAccess.h"

#include <functional>
#include <optional>

#include <QList>
#include <QObject>
#include <QString>
#include <qcoro/qcorotask.h>

namespace qv {

class LibraryModel : public QObject
{
    Q_OBJECT

public:
    // What the model reads through; tests and benchmarks put their own database and probe here.
    struct Sources
    {
        ChatDatabase db;
        std::function<bool()> probe = &FullDiskAccess::isGranted;
        std::function<void()> prime = &FullDiskAccess::primeAppearanceInSettingsList;
        // Runs on the worker thread in place of db.conversations() when set.
        std::function<QList<ChatDatabase::Conversation>(const ChatDatabase&)> read;
    };

    // The user's database and the real access probe.
    explicit LibraryModel(QObject* parent = nullptr);
    explicit LibraryModel(Sources sources, QObject* parent = nullptr);
    // A model that already holds `conversations` with access on, for previews and view tests: no
    // probe, no load.
    static LibraryModel* previewing(QList<ChatDatabase::Conversation> conversations, QObject* parent = nullptr);

    bool hasAccess() const { return m_hasAccess; }
    const QList<ChatDatabase::Conversation>& conversations() const { return m_conversations; }
    bool isLoading() const { return m_isLoading; }
    const std::optional<QString>& failure() const { return m_failure; }
    bool justGranted() const { return m_justGranted; }
    const ChatDatabase& db() const { return m_sources.db; }

    // Probes access and, when it is on, loads the list if it was just turned on or is still empty.
    // The loads start before this returns, so `isLoading` is already true when it does.
    void refreshAccess();

    // Reads the conversation list on a worker thread; never throws. Returns at once while another
    // load runs: that load alone delivers the list.
    QCoro::Task<void> load();

    void acknowledgeGrant();

    // Lets the system list this application, then opens the folder where the database is expected
    // through `opener`. Returns whether the opener accepted the folder.
    bool openPermissionSettings(const FullDiskAccess::Opener& opener);

Q_SIGNALS:
    void hasAccessChanged();
    void conversationsChanged();
    void isLoadingChanged();
    void failureChanged();
    void justGrantedChanged();

private:
    void setHasAccess(bool value);
    void setConversations(QList<ChatDatabase::Conversation> value);
    void setIsLoading(bool value);
    void setFailure(std::optional<QString> value);
    void setJustGranted(bool value);
    void startLoad();

    Sources m_sources;
    bool m_hasAccess = false;
    QList<ChatDatabase::Conversation> m_conversations;
    bool m_isLoading = false;
    std::optional<QString> m_failure;
    bool m_justGranted = false;
    bool m_sawDenied = false;
};

} // namespace qv
