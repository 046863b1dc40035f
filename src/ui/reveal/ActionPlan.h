#pragma once

// The closing read's action plan: "Action plan" and every step of the report's plan, numbered from 1,
// on a plate. Shown only when the plan has a step with words.

#include <QStringList>
#include <QWidget>

namespace qv {

class ActionPlan : public QWidget
{
    Q_OBJECT

public:
    explicit ActionPlan(const QStringList& steps, QWidget* parent = nullptr);

    // The steps as shown, each cleaned for display; a step left without words is left out.
    static QStringList shownSteps(const QStringList& steps);
    // The numbers as printed beside the shown steps.
    QStringList numbers() const { return numbers_; }

private:
    QStringList numbers_;
};

} // namespace qv
