#pragma once

// The form in which the user describes the relationship before a read: its type, where it stands,
// what they want from the read, for a family who the other person is, and an optional question.
// Every choice is written straight into the host's context; changing the type or the standing
// reconciles the context, so the form never holds a combination the service would refuse.

#include "core/jobs/RelationshipContext.h"

#include <QPointer>
#include <QWidget>

class QPlainTextEdit;
class QVBoxLayout;

namespace qv {

namespace VitrelUI {
class TextLine;
}

class RelationshipSetupView : public QWidget
{
    Q_OBJECT

public:
    static inline const QString goalPlaceholder = QStringLiteral("Anything you want to understand? (optional)");

    // `context` is the host's and must outlive the view.
    explicit RelationshipSetupView(RelationshipContext& context, QWidget* parent = nullptr);

    QPlainTextEdit* goalField() const { return goal_; }
    QString summaryText() const;

signals:
    // After every write into the context.
    void contextChanged();

private:
    void choose(const std::function<void(RelationshipContext&)>& change, bool reconcile);
    void scheduleRebuild();
    void rebuild();
    QWidget* section(const QString& title, QWidget* content, const QString& note = {});
    QWidget* trackRow();
    QWidget* familyChips();
    QWidget* stateChips();
    QWidget* intentRows();
    void goalEdited();

    RelationshipContext& context_;
    QVBoxLayout* choices_;
    QWidget* current_ = nullptr;
    QPlainTextEdit* goal_;
    VitrelUI::TextLine* summary_;
    bool rebuildPending_ = false;
};

} // namespace qv
