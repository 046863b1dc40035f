#pragma once

// The left pane of the Messages library: the size of the whole library, the search field, then a
// spinner, the failure sentence, the matching rows or a note that nothing is there. Rows are a list
// view over the filter model with a painted delegate, so thousands of conversations stay smooth.
// The arrow keys step the selection while the search field has focus; a double click or the
// row's menu asks for an analysis.
//
// The search text and the selection belong to the host (the library view); the list writes them
// through the filter model and the list model and says so with its signals.

#include "core/library/ConversationListModel.h"

#include <optional>

#include <QWidget>

class QLabel;
class QLineEdit;
class QListView;
class QMenu;
class QStackedWidget;

namespace qv {

namespace VitrelUI {
class FieldChrome;
} // namespace VitrelUI

namespace LibraryGlyphs {
class GlyphButton;
} // namespace LibraryGlyphs

class ConversationRowDelegate;

class ConversationList : public QWidget
{
    Q_OBJECT

public:
    enum class Content { loading, failed, rows, empty };

    explicit ConversationList(ConversationFilterModel& rows, QWidget* parent = nullptr);

    // The whole library's size, whatever the search.
    void setTotals(qint64 total, qint64 totalMessages);
    void setLoading(bool loading);
    void setFailure(const std::optional<QString>& failure);

    QString search() const;
    void setSearch(const QString& search);
    std::optional<qint64> selection() const { return m_rows.conversations().selection(); }
    void setSelection(std::optional<qint64> id);

    // The arrow-key move: +1 down, -1 up. Returns whether the key press was used.
    bool step(int delta);
    void focusSearch();

    // The row's context menu ("Analyze…", "Copy Name"); the caller owns it.
    QMenu* menuFor(int row, QWidget* parent);

    Content content() const { return m_content; }
    QString countsText() const;
    QString noteText() const;
    bool isSearchFocused() const;
    bool isClearShown() const;
    QLineEdit* searchField() const { return m_field; }
    QListView* listView() const { return m_list; }

Q_SIGNALS:
    void searchChanged(const QString& search);
    void selectionChanged();
    void analyzeRequested(const ChatDatabase::Conversation& conversation);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refreshContent();
    void select(qint64 id);

    ConversationFilterModel& m_rows;
    qint64 m_total = 0;
    qint64 m_totalMessages = 0;
    bool m_loading = false;
    std::optional<QString> m_failure;
    Content m_content = Content::empty;

    QLabel* m_counts = nullptr;
    QLineEdit* m_field = nullptr;
    VitrelUI::FieldChrome* m_chrome = nullptr;
    LibraryGlyphs::GlyphButton* m_clear = nullptr;
    QStackedWidget* m_stack = nullptr;
    QListView* m_list = nullptr;
    ConversationRowDelegate* m_delegate = nullptr;
};

} // namespace qv
