#pragma once

// Command Center: every read the user has run, here or elsewhere. A header that counts the reads and
// those that need the user, a reload control, a plate that puts the most pressing read forward, a
// strip that says when the list shown is an old one, the list itself, the loading, failed and empty
// states, and the confirmation before a read is deleted.
//
// The page keeps nothing but the read whose deletion waits for confirmation: its host hands it the
// history's fields again with setContent() whenever they change, and the page only calls its actions.

#include "core/jobs/JobSummary.h"
#include "core/library/HistoryRules.h"
#include "platform/UrlOpener.h"
#include "ui/design/Alert.h"

#include <functional>
#include <optional>

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QWidget>

class QListView;
class QMenu;
class QStackedWidget;
class QVBoxLayout;
class QVariantAnimation;

namespace qv {

class HistoryListModel;
class HistoryReloadButton;
class HistoryRowDelegate;

class HistoryView : public QWidget
{
    Q_OBJECT

public:
    using Situation = HistoryRules::Situation;
    using JobAction = std::function<void(const JobSummary&)>;
    using Action = std::function<void()>;

    // The read history's fields, as the page shows them.
    struct Content
    {
        QList<JobSummary> jobs;
        bool isLoading = false;
        std::optional<QString> failure;
        std::optional<QDateTime> loadedAt;
        // The moment of every situation and age on the page; the current time when left invalid.
        QDateTime now;
    };

    struct Actions
    {
        JobAction onOpen;
        JobAction onResolveParticipants;
        JobAction onStartOver;
        JobAction onDelete;
        Action onReload;
        Action onStartFirstRead;
        UrlOpener opener = systemUrlOpener();
    };

    enum class State { list, loading, failure, empty };
    // What the list area keeps, at least, when the window is short: a couple of rows, or a state.
    static constexpr int listMinimumHeight = 180;

    HistoryView(Content content, Actions actions, bool scrollable = true, QWidget* parent = nullptr);
    ~HistoryView() override;

    void setContent(Content content);
    const Content& content() const { return m_content; }

    static Situation situation(const JobSummary& job, const QDateTime& now);
    static QString age(const QDateTime& date, const QDateTime& now);
    static std::optional<QUrl> webURL(const JobSummary& job);
    static QColor situationColor(Situation situation);
    // "Reload  Ctrl+R", or "Updated 2 minutes ago — Ctrl+R to reload".
    static QString reloadTooltip(const std::optional<QDateTime>& loadedAt, const QDateTime& now);
    // "Delete <name>?", or "Delete this read?" for a read without a name and with none pending.
    static QString deletionTitle(const std::optional<JobSummary>& pending);

    State state() const;
    // The read the plate shows: the first of the ordered list that has not failed.
    std::optional<JobSummary> currentRead() const;

    // The context menu's items for one read (a new menu the caller owns).
    QMenu* contextMenu(const JobSummary& job, QWidget* parent);
    // Opens the confirmation for one read.
    void requestDeletion(const JobSummary& job);
    const std::optional<JobSummary>& pendingDeletion() const { return m_pendingDeletion; }
    VitrelUI::Alert* deletionDialog() const { return m_dialog; }

    QListView* list() const { return m_list; }
    // A row's action button (or "Working" label), in the list viewport's coordinates.
    QRect rowActionRect(int row) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuildHeader();
    void refreshContent();
    void runRowAction(int row);
    void openRow(const QModelIndex& index);
    void showContextMenu(const QPoint& position);
    void openOnWeb(const JobSummary& job);
    void copyLink(const JobSummary& job);
    void call(const JobAction& action, const JobSummary& job);
    void call(const Action& action);
    void fitListHeight();
    QWidget* makePlate(const JobSummary& job);
    QWidget* makeFailureStrip();
    QWidget* makeState(State state);

    Content m_content;
    Actions m_actions;
    bool m_scrollable;
    std::optional<JobSummary> m_pendingDeletion;

    QVBoxLayout* m_headerHost;
    QWidget* m_header = nullptr;
    HistoryReloadButton* m_reload = nullptr;
    QWidget* m_strip;
    class QLabel* m_stripText;
    QStackedWidget* m_stack;
    QWidget* m_failureState;
    class QLabel* m_failureSentence;
    QListView* m_list;
    HistoryListModel* m_rows;
    HistoryRowDelegate* m_delegate;
    QVariantAnimation* m_drift;
    QPointer<VitrelUI::Alert> m_dialog;
};

} // namespace qv
