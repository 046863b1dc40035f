#pragma once

// The panel in which the user chooses the lab's signals: a search field, the lenses as one-click
// presets, family tabs, a bar with the count on the chart, "Add up to", "Clear" and (in the sheet)
// "Done", and the ranked list of signals with their check box, family, sparkline and total. Every
// change goes straight into the lab's selection; the query and the family tab live only while the
// panel is on screen.

#include "core/signallab/SignalLabSearch.h"

#include <functional>

#include <QList>
#include <QWidget>

class QLabel;
class QAbstractButton;
class QLineEdit;
class QVBoxLayout;

namespace qv {

namespace VitrelUI {
class LazyRows;
} // namespace VitrelUI

class LabButton;
class SignalLabState;

class SignalLabFinder : public QWidget
{
    Q_OBJECT

public:
    // `onDone` empty: no Done button.
    SignalLabFinder(
        SignalLabState& state, int maxVisible, std::function<void()> onDone = {}, QWidget* parent = nullptr);

    QString query() const;
    void setQuery(const QString& query);
    QString family() const { return family_; }
    void setFamily(const QString& family);
    QList<SignalLabSearch::Match> matches() const;
    // Return in the search field.
    void submit();

    QLineEdit* searchField() const { return field_; }
    LabButton* addButton() const { return add_; }
    LabButton* clearButton() const { return clear_; }
    LabButton* doneButton() const { return done_; }
    QList<LabButton*> lensChips() const { return lenses_; }
    QList<LabButton*> familyTabs() const { return tabs_; }
    // The rows of the list, by label, in order.
    QStringList rowLabels() const;
    // The rows made so far, in order; a row is made as it comes near the screen.
    QList<QAbstractButton*> rows() const;
    QString countText() const;
    QString emptyText() const;

private:
    void rebuildHead();
    void rebuildList();
    void refreshBar();
    QAbstractButton* row(const SignalLabSearch::Match& match);

    SignalLabState& state_;
    int maxVisible_;
    std::function<void()> onDone_;
    QString family_ = QString::fromUtf16(SignalLabSearch::allFamilies);

    QLineEdit* field_;
    LabButton* clearQuery_;
    QLabel* hint_;
    QWidget* lensBox_;
    QWidget* tabsRow_;
    QLabel* count_;
    LabButton* add_;
    LabButton* clear_;
    LabButton* done_ = nullptr;
    QWidget* list_;
    QVBoxLayout* listLayout_;
    QLabel* empty_ = nullptr;
    QList<LabButton*> lenses_;
    QList<LabButton*> tabs_;
    QStringList tabIds_;
    // The list's matches; the grid makes a row for one when it comes near the screen.
    QList<SignalLabSearch::Match> shown_;
    VitrelUI::LazyRows* rowGrid_ = nullptr;
};

} // namespace qv
