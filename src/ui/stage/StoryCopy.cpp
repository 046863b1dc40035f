/*
 * Builds the text column of one scene and keeps it in step with the reveal model and the
 * interpretation setting. A change of report or index runs rebuild(), which clears the column and
 * makes it afresh. A change of the setting runs followPreference(), which only adds or removes the
 * details at the end. The toggle writes to the setting and does not touch the details itself, so a
 * click and a change made elsewhere take the same path.
 */
#include "ui/stage/StoryCopy.h"

#include "core/reveal/RevealModel.h"
#include "core/stage/CinematicCopy.h"
#include "core/stage/StageText.h"
#include "core/util/Settings.h"
#include "ui/design/ReadingOrder.h"
#include "ui/design/Vitrel.h"
#include "ui/design/VitrelMotion.h"
#include "ui/design/WrappedText.h"
#include "ui/stage/InterpretationDetails.h"
#include "ui/stage/InterpretationToggle.h"
#include "ui/stage/QuestionThread.h"
#include "ui/stage/RuledBlock.h"
#include "ui/stage/StoryHeadline.h"
#include "ui/stage/StoryTopline.h"
#include "ui/stage/UncertaintyNote.h"

#include <QBoxLayout>
#include <QGraphicsOpacityEffect>
#include <QPropertyAnimation>

namespace qv {

QString StoryCopy::leadText(const CinematicScene& scene)
{
    // The choice rests on whether a voiceover is present, not on whether it has text. One that
    // displays as empty gives an empty lead, and the insight then appears in its own block through
    // insightLine().
    return scene.voiceover ? CinematicCopy::display(scene.voiceover) : CinematicCopy::display(scene.insight);
}

std::optional<QString> StoryCopy::insightLine(const CinematicScene& scene)
{
    const QString insight = CinematicCopy::display(scene.insight);
    const QString lead = leadText(scene);
    // Keeps the insight from being read twice. With no voiceover the lead is the insight itself,
    // so there is no separate line. With a lead of "You wrote less. It faded." and an insight of
    // "It faded.", the lead already contains it and the line is dropped too.
    if (insight.isEmpty() || insight == lead || lead.contains(insight))
        return std::nullopt;
    return insight;
}

StoryCopy::StoryCopy(const RevealModel& model, const CinematicScene& scene, double width, QWidget* parent)
    : QWidget(parent)
    , model_(model)
    , scene_(scene)
    , width_(width)
    , column_(new QVBoxLayout(this))
{
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(18);
    rebuild();
    // Both signals matter to the question thread: it needs the report for the question and the
    // index for its wording. rebuild() goes on using scene_ and does not fetch another scene from
    // the model.
    connect(&model_, &RevealModel::reportChanged, this, &StoryCopy::rebuild);
    connect(&model_, &RevealModel::indexChanged, this, &StoryCopy::rebuild);
    Settings::shared().follow(Settings::interpretationOpenKey, this, [this] { followPreference(); });
}

bool StoryCopy::isInterpretationOpen() const
{
    return Settings::shared().interpretationOpen();
}

void StoryCopy::setWidth(double width)
{
    // Stored as well as passed on, because rebuild() makes a new headline and has to give it the
    // latest width.
    width_ = width;
    if (headline_)
        headline_->setWidth(width);
}

void StoryCopy::rebuild()
{
    // takeAt() hands over the layout item but leaves its widget alive under this parent, so both
    // are deleted. Without the first delete, old widgets would stay on screen beneath the new
    // column.
    while (QLayoutItem* item = column_->takeAt(0)) {
        if (QWidget* w = item->widget())
            delete w;
        delete item;
    }
    // The old details went with the column. Clearing the pointer lets followPreference() see the
    // panel as closed unless a new one is made further down.
    details_ = nullptr;
    const auto paragraph
        = [](const QString& text, const QFont& font, const QColor& color, double spacing, const QString& name) {
              auto* w = new VitrelUI::WrappedText(StageText::shown(text), font, color, spacing);
              w->setObjectName(name);
              return w;
          };

    column_->addWidget(new StoryTopline(model_, scene_));
    if (QuestionThread::shows(model_.report(), scene_))
        column_->addWidget(new QuestionThread(model_, scene_));
    headline_ = new StoryHeadline(CinematicCopy::display(scene_.headline), width_);
    column_->addWidget(headline_);
    if (const QString subhead = CinematicCopy::display(scene_.subhead); !subhead.isEmpty())
        column_->addWidget(paragraph(
            subhead, Vitrel::Typography::body(16), Vitrel::Palette::textSecondary, 6, QStringLiteral("subhead")));
    if (const QString lead = leadText(scene_); !lead.isEmpty())
        column_->addWidget(paragraph(lead, Vitrel::Typography::body(18),
            withOpacity(Vitrel::Palette::textPrimary, 0.92), 9.9, QStringLiteral("lead")));
    if (const auto insight = insightLine(scene_)) {
        auto* line = paragraph(*insight, Vitrel::Typography::label(16, QFont::Bold), Vitrel::Palette::textShell, 5,
            QStringLiteral("insightText"));
        auto* block = RuledBlock::betweenHairlines(line, 12);
        block->setObjectName(QStringLiteral("insightLine"));
        column_->addWidget(block);
    }
    if (scene_.hasUncertainty())
        column_->addWidget(new UncertaintyNote(*scene_.uncertaintyNote));
    toggle_ = new InterpretationToggle(isInterpretationOpen());
    connect(toggle_, &InterpretationToggle::openChanged, this,
        [](bool open) { Settings::shared().setInterpretationOpen(open); });
    column_->addWidget(toggle_, 0, Qt::AlignLeft);
    // Details that are already open on a rebuild appear at once; the fade belongs to
    // followPreference() alone.
    if (isInterpretationOpen()) {
        details_ = new InterpretationDetails(scene_);
        column_->addWidget(details_);
    }
    // The column keeps to the top of whatever height its host gives it.
    column_->addStretch(1);
    // Made again in a shown window, the copy would be read after everything else in it.
    VitrelUI::ReadingOrder::place(this);
}

void StoryCopy::followPreference()
{
    const bool open = isInterpretationOpen();
    toggle_->setOpen(open);
    // Nothing to do when the panel already matches the setting, which also prevents a second panel
    // from being added.
    if (open == bool(details_))
        return;
    if (!open) {
        delete details_;
        return;
    }
    details_ = new InterpretationDetails(scene_);
    // The last item is the stretch that rebuild() adds, so the details go just before it. With
    // five widgets and the stretch the count is 6, and index 5 lands after the toggle. Anything
    // added after the stretch would break this.
    column_->insertWidget(column_->count() - 1, details_);
    VitrelUI::ReadingOrder::place(details_);
    // Without the fade the panel simply stands at full opacity, which suits reduced motion and a
    // column nobody can see yet.
    if (!Settings::shared().reduceMotion() && isVisible()) {
        auto* effect = new QGraphicsOpacityEffect(details_);
        details_->setGraphicsEffect(effect);
        // The animation is a child of the details, so closing the panel in the middle of a fade
        // removes the animation with it.
        auto* fade = new QPropertyAnimation(effect, "opacity", details_);
        fade->setDuration(Vitrel::Motion::selection().durationMs());
        fade->setStartValue(0.0);
        fade->setEndValue(1.0);
        // Taking the effect off deletes it and lets the panel paint directly again, instead of
        // being drawn through an effect that no longer changes anything.
        connect(fade, &QPropertyAnimation::finished, details_, [d = details_] { d->setGraphicsEffect(nullptr); });
        fade->start(QAbstractAnimation::DeleteWhenStopped);
    }
}

} // namespace qv
