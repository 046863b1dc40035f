#pragma once

// The Email tab: the people the user has exchanged at least five messages with in Mail, searchable
// by name or address, each with the button that opens the analysis sheet for them. The view shows
// the model's state and never starts a scan; the window that hosts it does. Rows are painted by a
// delegate over a list model, so thousands of correspondents scroll smoothly.

#include "core/analysis/AnalyzeModel.h"
#include "core/sources/MailStore.h"

#include <functional>
#include <optional>

#include <QPointer>
#include <QWidget>
#include <qcoro/qcorotask.h>

class QLabel;
class QLineEdit;
class QListView;
class QStackedWidget;

namespace qv {

class MailListModel;
class MailModel;
class MailRowDelegate;

namespace LibraryGlyphs {
class GlyphButton;
} // namespace LibraryGlyphs

namespace VitrelUI {
class FieldChrome;
class SheetHost;
class TextLine;
class WrappedText;
} // namespace VitrelUI

class MailView : public QWidget
{
    Q_OBJECT

public:
    using FinishAction = std::function<void(const QString& jobId)>;
    using Action = std::function<void()>;

    // What the body shows, the first that applies.
    enum class Body { notSetUp, scanning, failed, nothingFound, nothingMatches, list };

    // The search field appears from this many correspondents on.
    static constexpr int searchThreshold = 9;

    MailView(MailModel& model, FinishAction onFinished, Action onShowReads, QWidget* parent = nullptr);
    ~MailView() override;

    Body body() const { return m_body; }
    QString headerLine() const;
    QString search() const;
    void setSearch(const QString& text);
    bool isSearchShown() const;
    // The correspondents listed now, in order.
    const QList<MailStore::Correspondent>& shown() const { return m_shown; }

    // The highlighted row (a click or the arrow keys), by address.
    std::optional<QString> current() const { return m_current; }
    void setCurrent(const std::optional<QString>& id);
    // The arrow keys: moves the highlight by `delta` rows without wrapping; with no highlighted row
    // listed, down starts at the top and up at the bottom. False when nothing is listed.
    bool step(int delta);

    // The "Analyze" button: resets the analysis model and opens the sheet for `correspondent`.
    void analyze(const MailStore::Correspondent& correspondent);
    // The correspondent whose sheet is open.
    const std::optional<MailStore::Correspondent>& selection() const { return m_selection; }
    VitrelUI::SheetHost* sheetHost() const { return m_host; }
    AnalyzeModel& analyzeModel() const { return *m_analyze; }
    // The sheet's own actions: its close button, and the read's end with the job to open.
    void closeSheet();
    void finishRead(const QString& jobId);

    QLineEdit* searchField() const { return m_searchEdit; }
    QListView* listView() const { return m_list; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static QCoro::Task<void> runRead(
        QPointer<AnalyzeModel> model, MailStore::Correspondent correspondent, QSet<QString> myAddresses);

    QWidget* buildHeader();
    QWidget* buildBody();
    void refilter();
    void refresh();
    void showMessage(const QString& title, const QString& note);
    bool handleViewportEvent(QEvent* event);
    void openContextMenu(const QPoint& position);
    void endSheet();

    MailModel& m_model;
    FinishAction m_onFinished;
    Action m_onShowReads;
    QPointer<AnalyzeModel> m_analyze;
    std::optional<MailStore::Correspondent> m_selection;
    QPointer<VitrelUI::SheetHost> m_host;
    QList<MailStore::Correspondent> m_shown;
    std::optional<QString> m_current;
    Body m_body = Body::nothingFound;

    VitrelUI::WrappedText* m_headerLine = nullptr;
    VitrelUI::FieldChrome* m_searchChrome = nullptr;
    QWidget* m_searchBox = nullptr;
    QLineEdit* m_searchEdit = nullptr;
    LibraryGlyphs::GlyphButton* m_clear = nullptr;
    QStackedWidget* m_stack = nullptr;
    QWidget* m_messagePage = nullptr;
    QLabel* m_messageTitle = nullptr;
    QLabel* m_messageNote = nullptr;
    QWidget* m_scanningPage = nullptr;
    QWidget* m_failedPage = nullptr;
    QLabel* m_failedNote = nullptr;
    QListView* m_list = nullptr;
    MailListModel* m_listModel = nullptr;
    MailRowDelegate* m_delegate = nullptr;
};

} // namespace qv
