#pragma once

// The Messages tab while the database can be read: a banner right after access was turned on, then
// the conversation list beside the selected conversation's detail. It owns the search, the
// selection and one analysis model, which it resets before each analysis sheet it opens; the
// sheet's outcome goes back to the window through onFinished and onShowReads.

#include "core/library/ConversationListModel.h"
#include "core/sources/ChatDatabase.h"
#include "ui/design/VitrelMotion.h"

#include <functional>
#include <optional>

#include <QPointer>
#include <QTimer>
#include <QWidget>

class QLabel;
class QSplitter;

namespace qv {

class AnalyzeModel;
class AnalyzeSheet;
class ConversationDetail;
class ConversationList;
class LibraryModel;

namespace VitrelUI {
class SheetHost;
} // namespace VitrelUI

class LibraryView : public QWidget
{
    Q_OBJECT

public:
    using FinishAction = std::function<void(const QString& jobId)>;
    using Action = std::function<void()>;

    static constexpr int bannerSeconds = 12;

    LibraryView(LibraryModel& model, FinishAction onFinished, Action onShowReads, QWidget* parent = nullptr);
    ~LibraryView() override;

    // The first conversation of the whole library with the selected id, hidden by the search or not.
    std::optional<ChatDatabase::Conversation> selected() const;
    std::optional<qint64> selection() const;
    QString search() const;

    // Resets the analysis model and opens the sheet for `conversation`.
    void analyze(const ChatDatabase::Conversation& conversation);
    // The sheet's own actions: close it; close it and hand the job id on.
    void closeSheet();
    void finishSheet(const QString& jobId);

    // What the banner's 12-second timer does.
    void bannerTimedOut();

    bool isBannerShown() const;
    QString bannerText() const;
    const std::optional<ChatDatabase::Conversation>& analyzing() const { return m_analyzing; }
    AnalyzeModel& analyzeModel() const { return *m_analyze; }
    AnalyzeSheet* sheet() const;
    ConversationList* list() const { return m_list; }
    ConversationDetail* detail() const { return m_detail; }
    ConversationFilterModel& rows() { return m_rows; }
    const QTimer& bannerTimer() const { return m_bannerTimer; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void modelConversationsChanged();
    void refreshDetail();
    void refreshBanner();
    void dismissBanner();
    void slideBannerAway();

    QPointer<LibraryModel> m_model;
    FinishAction m_onFinished;
    Action m_onShowReads;
    ConversationListModel m_listModel;
    ConversationFilterModel m_rows;
    AnalyzeModel* m_analyze = nullptr;
    std::optional<ChatDatabase::Conversation> m_analyzing;
    QPointer<VitrelUI::SheetHost> m_host;

    QWidget* m_banner = nullptr;
    QLabel* m_bannerText = nullptr;
    bool m_bannerShown = false;
    QTimer m_bannerTimer;
    SpringAnimation m_bannerExit;
    ConversationList* m_list = nullptr;
    ConversationDetail* m_detail = nullptr;
    QSplitter* m_split = nullptr;
};

} // namespace qv
