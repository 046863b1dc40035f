/*
 * Draws the waiting screen and keeps it in step with the model while the read loads. Signals from
 * the model lead to refresh, which works out the steps anew and hands the results to the headline,
 * the rows and the progress line. Rows and line keep two values each: the state they are heading
 * for, which changes at once, and the amount drawn, which an animation carries there. Nothing is
 * stored about the load itself, so a refresh can come at any time and in any number.
 */
#include "ui/reveal/RevealOpening.h"

#include "core/design/MotionSettings.h"
#include "core/reveal/RevealModel.h"
#include "core/stage/StageText.h"
#include "ui/design/TickedLabel.h"
#include "ui/design/Vitrel.h"
#include "ui/design/VitrelMotion.h"
#include "ui/design/VitrelPaint.h"
#include "ui/design/WrappedText.h"
#include "ui/reveal/FadeOverlay.h"
#include "ui/reveal/RevealTextButton.h"

#include <algorithm>
#include <cmath>

#include <QBoxLayout>
#include <QFontMetricsF>
#include <QPainter>

namespace qv {

namespace {

// Blends channel by channel, alpha included. With t held to 0..1 the result stays between the two
// colours: red 0.2 to 0.6 at t 0.25 gives 0.3.
QColor mix(const QColor& from, const QColor& to, double t)
{
    const double k = std::clamp(t, 0.0, 1.0);
    return QColor::fromRgbF(float(from.redF() + (to.redF() - from.redF()) * k),
        float(from.greenF() + (to.greenF() - from.greenF()) * k), float(from.blueF() + (to.blueF() - from.blueF()) * k),
        float(from.alphaF() + (to.alphaF() - from.alphaF()) * k));
}

void animateTo(SpringAnimation* animation, double from, double to, const Vitrel::Motion::Animation& motion)
{
    // Stopped first, so that the motion and both end values are replaced while nothing is running.
    animation->stop();
    if (Vitrel::Motion::reduceMotion()) {
        animation->setMotion(Vitrel::Motion::easeInOut(0.2));
    } else {
        animation->setMotion(motion);
    }
    animation->setStartValue(from);
    animation->setEndValue(to);
    animation->start();
}

} // namespace

RevealOpening::RevealOpening(const RevealModel& model, double width, QWidget* parent)
    : QWidget(parent)
    , model_(&model)
{
    outer_ = new QHBoxLayout(this);
    auto* column = new QWidget(this);
    column->setMaximumWidth(int(columnWidth));
    outer_->addStretch(1);
    // The stretch of 100 against 1 on each side gives the column nearly all the width until it
    // reaches its maximum. Beyond that the two side stretches share the rest equally, which keeps
    // it centred.
    outer_->addWidget(column, 100, Qt::AlignVCenter);
    outer_->addStretch(1);

    auto* stack = new QVBoxLayout(column);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(26);

    auto* header = new QVBoxLayout;
    header->setSpacing(10);
    header->addWidget(new VitrelUI::TickedLabel(QStringLiteral("Opening"), Vitrel::Palette::textPrimary, column));
    headline_ = new VitrelUI::WrappedText(QString(),
        Vitrel::Typography::tracked(Vitrel::Typography::display(28), Vitrel::Typography::displayTracking(28)),
        Vitrel::Palette::textShell, 0, column);
    header->addWidget(headline_);
    stack->addLayout(header);

    progress_ = new RevealProgressLine(column);
    stack->addWidget(progress_);

    auto* rows = new QVBoxLayout;
    rows->setSpacing(9);
    // The rows are made in the order steps() returns, and refresh matches them by index, so that
    // order must not depend on the model's state. Each row starts as not done; the refresh at the
    // end sets its real state.
    for (const Step& step : steps(model)) {
        auto* row = new RevealStepRow(step.label, column);
        rows_ << row;
        rows->addWidget(row);
    }
    stack->addLayout(rows);

    stack->addWidget(new VitrelUI::WrappedText(
        StageText::shown(reassurance), Vitrel::Typography::body(12), Vitrel::Palette::textQuaternary, 0, column));

    cancel_ = new RevealTextButton(
        QStringLiteral("Cancel"), Vitrel::Typography::label(13), Vitrel::Palette::textQuaternary, column);
    connect(cancel_, &QAbstractButton::clicked, this, &RevealOpening::closeRequested);
    stack->addWidget(cancel_, 0, Qt::AlignLeft);

    // The braced list needs one common pointer type, so a signal added here must have the same
    // signature as the others. Each signal stands for data that the headline or a step reads.
    for (auto signal : {&RevealModel::loadingNoteChanged, &RevealModel::reportChanged,
             &RevealModel::blackoutBeatsChanged, &RevealModel::signalPlaybacksChanged, &RevealModel::exhibitsChanged})
        connect(&model, signal, this, &RevealOpening::refresh);
    setWidth(width);
    // Comes last because it uses the headline, the rows and the progress line. It also picks up
    // whatever the model had loaded before the connections were made.
    refresh();
}

// Each step is judged on its own data, not on the step before it. For the last two one usable
// entry is enough, and an empty list counts as not done.
QList<RevealOpening::Step> RevealOpening::steps(const RevealModel& model)
{
    const auto& playbacks = model.signalPlaybacks();
    const auto& exhibits = model.exhibits().scenes;
    return {
        {QStringLiteral("Fetching the read"), model.report().has_value()},
        {QStringLiteral("Writing your insights"), !model.blackoutBeats().isEmpty()},
        {QStringLiteral("Drawing both lines"),
            std::any_of(playbacks.cbegin(), playbacks.cend(), [](const auto& p) { return p.has_value(); })},
        {QStringLiteral("Measuring the exhibits"),
            std::any_of(exhibits.cbegin(), exhibits.cend(), [](const ExhibitScene& e) { return e.available(); })},
    };
}

int RevealOpening::doneCount(const QList<Step>& steps)
{
    return int(std::count_if(steps.cbegin(), steps.cend(), [](const Step& s) { return s.done; }));
}

// The default stands in only when there is no note at all; a note that is present but empty is
// returned as it is.
QString RevealOpening::headline(const RevealModel& model)
{
    return model.loadingNote().value_or(defaultHeadline);
}

void RevealOpening::setWidth(double width)
{
    const int gutter = int(std::round(Vitrel::Metrics::pageGutter(width)));
    outer_->setContentsMargins(gutter, 0, gutter, 0);
}

// Gives the text as displayed, after StageText::shown, which may differ from what headline()
// returns.
QString RevealOpening::headlineText() const
{
    return headline_->text();
}

double RevealOpening::fillTarget() const
{
    return progress_->target();
}

// Read from the rows, not from the model. A row's state flips at once, so this can say done while
// its icon is still changing.
QList<RevealOpening::Step> RevealOpening::shownSteps() const
{
    QList<Step> shown;
    for (const RevealStepRow* row : rows_)
        shown.append({row->label(), row->isDone()});
    return shown;
}

void RevealOpening::refresh()
{
    // The pointer turns null if the model is destroyed before this screen.
    if (!model_)
        return;
    // Converted before the comparison, because the label holds converted text; comparing the raw
    // note could start a fade with nothing changed.
    const QString text = StageText::shown(headline(*model_));
    if (text != headline_->text()) {
        // The old headline fades out over the new one.
        if (!headline_->text().isEmpty())
            FadeOverlay::over(headline_->parentWidget(), headline_,
                Vitrel::Motion::reduceMotion() ? 200 : Vitrel::Motion::scene().durationMs());
        // Set after the overlay is made, which needs the label still holding its old words.
        headline_->setText(text);
    }
    const QList<Step> now = steps(*model_);
    for (qsizetype i = 0; i < now.size() && i < rows_.size(); ++i)
        rows_[i]->setDone(now[i].done);
    // Two steps of four give 0.5. The list has four entries whatever the model holds, so the
    // division is never by zero.
    progress_->setShare(double(doneCount(now)) / double(now.size()));
}

// MARK: Progress line

RevealProgressLine::RevealProgressLine(QWidget* parent)
    : QWidget(parent)
    , animation_(new SpringAnimation(this))
{
    setFixedHeight(6);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        shown_ = v.toDouble();
        update();
    });
}

void RevealProgressLine::setShare(double share)
{
    // Refreshes that leave the count alone give exactly the same quotient, so they return here and
    // do not restart a running animation.
    if (share == target_)
        return;
    target_ = share;
    animateTo(animation_, shown_, share, Vitrel::Motion::scene());
}

void RevealProgressLine::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const double y = height() / 2.0 - 0.5;
    p.fillRect(QRectF(0, y, width(), 1), Vitrel::Palette::trackInactive);
    // A spring can run past its end, so the drawn share is clamped: 0.75 of a width of 400 fills
    // 300, and 1.03 fills no more than 400.
    const double fill = std::clamp(shown_, 0.0, 1.0) * width();
    if (fill > 0)
        p.fillRect(QRectF(0, y, fill, 1), Vitrel::Palette::accent);
}

// MARK: Step row

RevealStepRow::RevealStepRow(const QString& label, QWidget* parent)
    : QWidget(parent)
    , label_(label)
    , animation_(new SpringAnimation(this))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(label);
    connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        amount_ = v.toDouble();
        update();
    });
}

// Works both ways: a step that is no longer complete runs back from the amount now drawn.
void RevealStepRow::setDone(bool done)
{
    if (done == done_)
        return;
    done_ = done;
    setAccessibleDescription(done ? QStringLiteral("Done") : QStringLiteral("Waiting"));
    animateTo(animation_, amount_, done ? 1.0 : 0.0, Vitrel::Motion::selection());
}

QSize RevealStepRow::sizeHint() const
{
    // Must be the font that paintEvent uses, or the label is cut. The 24 is where the label starts
    // there, so a text 100.3 wide asks for 24 + 101 = 125.
    const QFontMetricsF metrics(Vitrel::Typography::mono(11.5));
    return QSize(
        24 + int(std::ceil(metrics.horizontalAdvance(label_))), int(std::ceil(std::max(14.0, metrics.height()))));
}

void RevealStepRow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // One clamped amount drives both the icon and the label colour, so they change together.
    const double t = std::clamp(amount_, 0.0, 1.0);
    const QRectF icon(2, height() / 2.0 - 5, 10, 10);
    // The tick comes in as the dotted circle goes, so a change never shows both at full strength.
    if (t < 1) {
        p.setOpacity(1 - t);
        VitrelPaint::symbol(p, QStringLiteral("circle.dotted"), icon, Vitrel::Palette::textQuaternary, 1.6);
    }
    if (t > 0) {
        p.setOpacity(t);
        VitrelPaint::symbol(p, QStringLiteral("checkmark"), icon, Vitrel::Palette::cool, 1.6);
    }
    // Restored before the label, which would otherwise be drawn at the icon's opacity.
    p.setOpacity(1);
    p.setFont(Vitrel::Typography::mono(11.5));
    p.setPen(mix(Vitrel::Palette::textQuaternary, Vitrel::Palette::textSecondary, t));
    p.drawText(QRectF(24, 0, width() - 24, height()), Qt::AlignLeft | Qt::AlignVCenter, label_);
}

} // namespace qv
