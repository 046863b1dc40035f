#include "ui/reveal/ActionPlan.h"

#include "core/stage/CinematicCopy.h"
#include "core/stage/StageText.h"
#include "ui/design/LazyRows.h"
#include "ui/design/PlainWidgets.h"
#include "ui/design/SystemLabel.h"
#include "ui/design/TextFace.h"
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
    for (qsizetype i = 0; i < shown.size(); ++i)
        numbers_ << QString::number(i + 1);
    // A plan may run to thousands of steps: a step is made when it comes near the screen.
    const auto make = [shown, numbers = numbers_](size_t i) {
        auto* step = new QWidget;
        auto* row = new QHBoxLayout(step);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(12);
        QLabel* figure = VitrelUI::plainLabel(
            numbers[qsizetype(i)], Vitrel::Typography::mono(12, QFont::Medium), Vitrel::Palette::accent, step);
        row->addWidget(figure, 0, Qt::AlignTop);
        row->addWidget(new VitrelUI::WrappedText(StageText::shown(shown[qsizetype(i)]), Vitrel::Typography::body(15),
                           Vitrel::Palette::readingCopy, 8.25, step),
            1);
        return step;
    };
    const VitrelUI::TextFace face(Vitrel::Typography::body(15), 8.25);
    const int inset = QFontMetrics(Vitrel::Typography::mono(12, QFont::Medium)).horizontalAdvance(numbers_.last()) + 12;
    auto* rows = VitrelUI::LazyRows::alike(size_t(shown.size()), 12, make,
        [shown, face, inset](size_t i, int width) { return face.extra(shown[qsizetype(i)], width - inset); });
    // Steps hold only their text: one far from the screen is let go, so a plan read to the end of
    // thousands of steps holds a few screenfuls of them.
    rows->releaseFarCells(VitrelUI::LazyRows::madeAtOnce);
    column->addWidget(rows);
    outer->addWidget(new ReadPlate(body, withOpacity(Vitrel::Palette::surface, 0.7), 20, this));
}

} // namespace qv
