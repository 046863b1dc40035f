#pragma once

// The Account tab: who is signed in and how many reads the account holds, the export of the
// account's data and its deletion (after a confirmation), this app's version and update setting,
// sign-out and a link to the account on the web.

#include "core/util/Cancellation.h"
#include "platform/UrlOpener.h"
#include "ui/design/Opener.h"

#include <functional>
#include <memory>
#include <optional>

#include <QWidget>
#include <qcoro/qcorotask.h>

class QCheckBox;
class QHBoxLayout;
class QFileDialog;
class QVBoxLayout;

namespace qv {

class AutoUpdate;
class QuorvelAPI;
class HistoryModel;
class SessionStore;

namespace VitrelUI {
class RowButton;
} // namespace VitrelUI

class AccountView : public QWidget
{
    Q_OBJECT

public:
    enum class Busy { exporting, deleting };

    struct Environment
    {
        QuorvelAPI* api = nullptr; // the shared client when null
        // Asks where to save the export; none when the user cancels.
        std::function<std::optional<QString>(QWidget* parent)> chooseExportPath;
        // Asks to confirm the deletion; true for "Delete everything".
        std::function<bool(QWidget* parent)> confirmDeletion;
        UrlOpener opener = systemUrlOpener();
    };

    AccountView(SessionStore& session, HistoryModel& history, AutoUpdate& updates, bool scrollable,
        Environment environment, QWidget* parent = nullptr);

    const std::optional<Busy>& busy() const { return m_busy; }
    const std::optional<QString>& note() const { return m_note; }
    const std::optional<QString>& failure() const { return m_failure; }
    // The texts of the page as drawn, for tests.
    QStringList texts() const;

    QCoro::Task<void> exportData();
    QCoro::Task<void> deleteAccount();
    void requestDeletion();

    static QUrl accountPageUrl();
    // An address as the ledger shows it: a line too narrow for it breaks before the "@", so the domain
    // stays whole wherever it fits on a line of its own.
    static QString breakableAddress(const QString& address);
    // The save dialog, set up to start in the home folder or the folder of the last export.
    static std::unique_ptr<QFileDialog> makeExportDialog(QWidget* parent);
    static inline const QString exportPurpose = QStringLiteral("export");

Q_SIGNALS:
    void signOutRequested();

private:
    void rebuild();
    void giveKeyboardBack();

    SessionStore& m_session;
    HistoryModel& m_history;
    AutoUpdate& m_updates;
    Environment m_env;
    std::optional<Busy> m_busy;
    std::optional<QString> m_note;
    std::optional<QString> m_failure;
    QWidget* m_column = nullptr;
    // The control the keyboard was on when the page was last made again, until it has the keyboard back
    // (a button the work it started keeps disabled takes it again once the work ends).
    std::optional<VitrelUI::Opener> m_keyboard;
    QVBoxLayout* m_host;
    QHBoxLayout* m_row;
    // The export under way: quitting the application, or the page going, ends it.
    CancellationSource m_exportRun;
};

} // namespace qv
