/*
 * Turns an optional question response into a Content value and builds the block from it. The
 * static content() decides what appears, so those rules can be checked without a widget; the
 * constructor lays the chosen texts out in reading order. Each text goes two ways: through
 * StageText::shown into its widget, and straight into texts_. With no content the block hides
 * itself and texts_ stays empty.
 */
#include "ui/reveal/QuestionAnswer.h"

#include "core/stage/CinematicCopy.h"
#include "core/stage/StageText.h"
#include "ui/design/SystemLabel.h"
#include "ui/design/Vitrel.h"
#include "ui/design/WrappedText.h"
#include "ui/reveal/ReadPlate.h"

#include <QBoxLayout>

namespace qv {

namespace {

// A text counts only when it still says something once cleaned for display.
std::optional<QString> shown(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    const QString display = CinematicCopy::display(text);
    // Tested after cleaning, so a text that cleaning leaves with nothing but white space counts as
    // absent. The trim serves the test only; the text returned keeps its outer spaces.
    if (display.trimmed().isEmpty())
        return std::nullopt;
    return display;
}

} // namespace

std::optional<QuestionAnswer::Content> QuestionAnswer::content(const std::optional<QuestionResponse>& response)
{
    if (!response || !response->question)
        return std::nullopt;
    // The question is trimmed but, unlike the other three texts, does not go through
    // CinematicCopy::display.
    const QString question = response->question->trimmed();
    if (question.isEmpty())
        return std::nullopt;
    Content c;
    c.question = QStringLiteral("\u201C") + question + QStringLiteral("\u201D");
    c.answer = shown(response->answer);
    c.limitation = shown(response->limitation);
    // Either text alone rules the fallback out, but a next step does not: a response with only a
    // next step shows the fallback and then the step.
    c.showsFallback = !c.answer && !c.limitation;
    c.nextStep = shown(response->nextStep);
    return c;
}

QuestionAnswer::QuestionAnswer(const std::optional<QuestionResponse>& response, QWidget* parent)
    : QWidget(parent)
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    const std::optional<Content> c = content(response);
    if (!c) {
        // An explicit hide() also holds when the parent is shown later, so an empty block does not
        // come back with its page.
        hide();
        return;
    }
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    // Adds the widget and records its text in one step, which keeps texts_ in the order of the
    // column.
    const auto add = [&](QWidget* w, const QString& text) {
        column->addWidget(w);
        texts_ << text;
    };
    const QString label = QStringLiteral("Back to your question");
    add(new VitrelUI::SystemLabel(label, Vitrel::Palette::accent), label);
    QFont serif = Vitrel::Typography::serif(17);
    serif.setItalic(true);
    add(new VitrelUI::WrappedText(StageText::shown(c->question), serif, Vitrel::Palette::readingCopy), c->question);
    if (c->answer)
        add(new VitrelUI::WrappedText(
                StageText::shown(*c->answer), Vitrel::Typography::body(16), Vitrel::Palette::textPrimary, 6),
            *c->answer);
    if (c->showsFallback)
        add(new VitrelUI::WrappedText(
                StageText::shown(fallback), Vitrel::Typography::body(14), Vitrel::Palette::textTertiary),
            fallback);
    if (c->limitation)
        add(new VitrelUI::WrappedText(
                StageText::shown(*c->limitation), Vitrel::Typography::body(13), Vitrel::Palette::textTertiary),
            *c->limitation);
    // The label and its step sit 4 apart in a layout of their own, closer than the column's 10.
    // They bypass add, so texts_ is filled by hand here.
    if (c->nextStep) {
        auto* step = new QVBoxLayout;
        step->setSpacing(4);
        const QString stepLabel = QStringLiteral("One next step");
        step->addWidget(
            new VitrelUI::SystemLabel(stepLabel, Vitrel::Palette::textTertiary, Vitrel::Typography::labelSm));
        step->addWidget(new VitrelUI::WrappedText(
            StageText::shown(*c->nextStep), Vitrel::Typography::body(14.5), Vitrel::Palette::readingCopy));
        texts_ << stepLabel << *c->nextStep;
        column->addLayout(step);
    }
    // The body was made without a parent; the plate's layout adopts it, and the plate belongs to
    // this block.
    outer->addWidget(new ReadPlate(body, withOpacity(Vitrel::Palette::surface, 0.7), 20, this));
}

} // namespace qv
