#include "ui/reveal/ActionPlan.h"

#include "core/stage/CinematicCopy.h"
#include "ui/design/PlainWidgets.h"
#include "ui/design/SystemLabel.h"
#include "ui/design/Vitrel.h"
#include "ui/design/WrappedText.h"
#include "ui/reveal/ReadPlate.h"

#include <QBoxLayout>
#include <QLabel>

namespace qv {

QStringList ActionPlan::shownSteps(const QStringList& steps)
{
    QStringList shown;
    for (const QString& step : steps) {
        const QString display = CinematicCopy::display(step);
        if (!display.trimmed().isEmpty())
            shown << display;
    }
    return shown;
}

ActionPlan::ActionPlan(const QStringList& steps, QWidget* parent)
    : QWidget(parent)
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    const QStringList shown = shownSteps(steps);
    if (shown.isEmpty()) {
        hide();
        return;
    }
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(new VitrelUI::SystemLabel(QStringLiteral("Action plan")));
    for (qsizetype i = 0; i < shown.size(); ++i) {
        auto* row = new QHBoxLayout;
        row->setSpacing(12);
        const QString number = QString::number(i + 1);
        numbers_ << number;
        QLabel* figure
            = VitrelUI::plainLabel(number, Vitrel::Typography::mono(12, QFont::Medium), Vitrel::Palette::accent, body);
        row->addWidget(figure, 0, Qt::AlignTop);
        row->addWidget(new VitrelUI::WrappedText(
                           shown.at(i), Vitrel::Typography::body(15), Vitrel::Palette::readingCopy, 8.25, body),
            1);
        column->addLayout(row);
    }
    outer->addWidget(new ReadPlate(body, withOpacity(Vitrel::Palette::surface, 0.7), 20, this));
}

} // namespace qv
