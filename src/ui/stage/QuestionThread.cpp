/*
 * Builds one scene's link back to the user's question, or an empty hidden widget when there is
 * nothing to link. The constructor asks shows(), which needs both a usable question and connection
 * text that is not empty after CinematicCopy::display. It then stacks a label, the quoted question
 * on the first scene, and the connection text. The finished stack goes to RuledBlock, which draws
 * the rule beside it.
 */
#include "ui/stage/QuestionThread.h"

#include "core/reveal/RevealModel.h"
#include "core/stage/CinematicCopy.h"
#include "core/stage/StageText.h"
#include "ui/design/SystemLabel.h"
#include "ui/design/Vitrel.h"
#include "ui/design/WrappedText.h"
#include "ui/stage/RuledBlock.h"

#include <QBoxLayout>

namespace qv {

std::optional<QString> QuestionThread::question(const std::optional<CinematicReport>& report)
{
    // The optionals are tested from the outside in, because each one can only be read once the one
    // around it is known to hold a value.
    if (!report || !report->questionResponse || !report->questionResponse->question)
        return std::nullopt;
    const QString trimmed = report->questionResponse->question->trimmed();
    // A question of only spaces counts as none, so a returned string has at least one visible or
    // non-space character and callers need no second check for empty.
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

bool QuestionThread::shows(const std::optional<CinematicReport>& report, const CinematicScene& scene)
{
    return question(report) && !CinematicCopy::display(scene.questionConnection).isEmpty();
}

QString QuestionThread::title(bool firstScene)
{
    return firstScene ? QStringLiteral("What you wanted to understand") : QStringLiteral("Your question");
}

QuestionThread::QuestionThread(const RevealModel& model, const CinematicScene& scene, QWidget* parent)
    : QWidget(parent)
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    if (!shows(model.report(), scene)) {
        setVisible(false);
        return;
    }
    const bool first = model.index() == 0;
    auto* content = new QWidget;
    auto* stack = new QVBoxLayout(content);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(8);
    auto* label = new VitrelUI::SystemLabel(title(first), Vitrel::Palette::accent, Vitrel::Typography::labelSm);
    label->setObjectName(QStringLiteral("title"));
    stack->addWidget(label);
    if (first) {
        QFont serif = Vitrel::Typography::serif(15);
        serif.setItalic(true);
        // The dereference relies on the shows() test above, which passed only because question()
        // gave a value for this same report.
        auto* asked
            = new VitrelUI::WrappedText(QStringLiteral("\u201C") + *question(model.report()) + QStringLiteral("\u201D"),
                serif, Vitrel::Palette::readingCopy);
        asked->setObjectName(QStringLiteral("question"));
        stack->addWidget(asked);
    }
    auto* connection = new VitrelUI::WrappedText(StageText::shown(CinematicCopy::display(scene.questionConnection)),
        Vitrel::Typography::body(14), Vitrel::Palette::textSecondary, 4);
    connection->setObjectName(QStringLiteral("connection"));
    stack->addWidget(connection);
    outer->addWidget(RuledBlock::leading(content, 2, Vitrel::Palette::accent, 12));
}

} // namespace qv
