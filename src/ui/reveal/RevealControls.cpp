/*
 * Connects the bottom bar's buttons and keys to the reveal model and shows the model's state.
 * Clicks and shortcuts change the model, not the labels; the model's signals then bring refresh(),
 * which reads everything anew. The exception is the card of keys, whose open state lives in the
 * bar: setShowsKeys() opens and closes the popover, and the popover reports back when it is hidden
 * by other means. The model and the popover are held by guarded pointers, since either can go
 * before the bar does.
 */
#include "ui/reveal/RevealControls.h"

#include "core/reveal/RevealModel.h"
#include "ui/design/SystemLabel.h"
#include "ui/design/TextLine.h"
#include "ui/design/Vitrel.h"
#include "ui/reveal/RevealButton.h"
#include "ui/reveal/ShortcutsCard.h"

#include <cmath>

#include <QBoxLayout>
#include <QPainter>
#include <QShortcut>

namespace qv {

namespace {

// The popover that holds the card of keys; closing it in any way tells the bar.
class KeysPopover : public QWidget
{
public:
    KeysPopover(QWidget* anchor, std::function<void()> onHidden)
        : QWidget(anchor, Qt::Popup | Qt::FramelessWindowHint)
        , onHidden_(std::move(onHidden))
    {
        // Closing destroys the popover, so the bar must not hold a plain pointer to it.
        setAttribute(Qt::WA_DeleteOnClose);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        card = new ShortcutsCard(this);
        layout->addWidget(card);
        // The card holds no control, yet it takes the keyboard while it is open, so that Tab does not
        // move the focus in the window behind it; Escape closes it.
        setFocusPolicy(Qt::StrongFocus);
    }

    ShortcutsCard* card = nullptr;

protected:
    void showEvent(QShowEvent* event) override
    {
        QWidget::showEvent(event);
        // The focus policy only allows focus; this call takes it each time the popover is shown.
        setFocus(Qt::PopupFocusReason);
    }
    // Returning true tells Qt that the move has been dealt with, so Tab leaves the focus where it
    // is.
    bool focusNextPrevChild(bool) override { return true; }

    void hideEvent(QHideEvent* event) override
    {
        QWidget::hideEvent(event);
        if (onHidden_) {
            // Taken out of the member before it runs, because the callback can lead to close() on
            // this same popover. A further hide then finds nothing to call, so the bar is told
            // once. A moved-from function has no set state, hence the explicit reset.
            auto call = std::move(onHidden_);
            onHidden_ = {};
            call();
        }
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), Vitrel::Palette::surface);
        p.setPen(Vitrel::Palette::strokeStrong);
        p.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    }

private:
    std::function<void()> onHidden_;
};

} // namespace

RevealControls::RevealControls(RevealModel& model, double width, bool reduceMotion, QWidget* parent)
    : QWidget(parent)
    , model_(&model)
    , reduceMotion_(reduceMotion)
{
    setAttribute(Qt::WA_StyledBackground, false);
    row_ = new QHBoxLayout(this);
    row_->setSpacing(10);

    previous_ = new RevealButton(RevealButton::Kind::secondary, QStringLiteral("Previous"),
        QStringLiteral("chevron.left"), RevealButton::SymbolSide::leading, this);
    connect(previous_, &QAbstractButton::clicked, this, &RevealControls::pressPrevious);
    row_->addWidget(previous_);

    auto* status = new QVBoxLayout;
    status->setSpacing(5);
    status->setContentsMargins(6, 0, 0, 0);
    status_
        = new VitrelUI::SystemLabel(QString(), Vitrel::Palette::textTertiary, Vitrel::Typography::labelSm, false, this);
    position_ = new VitrelUI::TextLine(QString(), this);
    position_->setTextFont(Vitrel::Typography::mono(11));
    position_->setColor(Vitrel::Palette::textSecondary);
    status->addWidget(status_);
    status->addWidget(position_);
    row_->addLayout(status);
    row_->addSpacing(8);
    row_->addStretch(1);

    autoplay_ = new RevealButton(
        RevealButton::Kind::utility, QStringLiteral("Autoplay off"), {}, RevealButton::SymbolSide::trailing, this);
    // The click only flips the model's switch; the label and the active mark follow through
    // refresh() on the model's signal.
    connect(autoplay_, &QAbstractButton::clicked, this, [this] {
        if (model_)
            model_->setAutoplay(!model_->autoplay());
    });
    row_->addWidget(autoplay_);

    pause_ = new RevealButton(
        RevealButton::Kind::utility, QStringLiteral("Pause"), {}, RevealButton::SymbolSide::trailing, this);
    connect(pause_, &QAbstractButton::clicked, this, [this] {
        if (model_)
            model_->togglePause();
    });
    row_->addWidget(pause_);

    keys_ = new RevealButton(
        RevealButton::Kind::utility, QString(), QStringLiteral("keyboard"), RevealButton::SymbolSide::trailing, this);
    // This button has no text to take a name from, so the help text serves as both tooltip and
    // accessible name.
    keys_->setToolTip(keysHelp);
    keys_->setAccessibleName(keysHelp);
    connect(keys_, &QAbstractButton::clicked, this, [this] { setShowsKeys(!showsKeys_); });
    row_->addWidget(keys_);

    continue_ = new RevealButton(RevealButton::Kind::primary, QStringLiteral("Continue"), QStringLiteral("arrow.right"),
        RevealButton::SymbolSide::trailing, this);
    connect(continue_, &QAbstractButton::clicked, this, &RevealControls::pressContinue);
    row_->addWidget(continue_);

    bindKey(Qt::Key_Right, &RevealControls::pressContinue);
    bindKey(Qt::Key_Return, &RevealControls::pressContinue);
    bindKey(Qt::Key_Left, &RevealControls::pressPrevious);
    bindKey(Qt::Key_Space, &RevealControls::pressSpace);
    bindKey(Qt::Key_S, &RevealControls::pressSkip);

    // Any of these can change a label or an enabled state, and refresh() does not need to know
    // which one fired. The list has one element type, so a signal with a different signature needs
    // a connect of its own.
    for (auto signal : {&RevealModel::autoplayChanged, &RevealModel::isPausedChanged, &RevealModel::stageChanged,
             &RevealModel::indexChanged, &RevealModel::beatIndexChanged, &RevealModel::reportChanged,
             &RevealModel::phaseChanged})
        connect(&model, signal, this, &RevealControls::refresh);
    setWidth(width);
    refresh();
}

void RevealControls::bindKey(int key, void (RevealControls::*action)())
{
    // Parented to the bar: the key answers in the bar's window, and only while the bar is shown.
    auto* shortcut = new QShortcut(QKeySequence(key), this);
    // The focus may be on any widget of the window, so the keys work without the bar being
    // focused.
    shortcut->setContext(Qt::WindowShortcut);
    connect(shortcut, &QShortcut::activated, this, action);
}

QString RevealControls::statusText(bool autoplay, bool paused)
{
    // Without autoplay the pause flag has no say: (false, true) still gives "Manual pacing".
    if (!autoplay)
        return QStringLiteral("Manual pacing");
    return paused ? QStringLiteral("Paused") : QStringLiteral("Autoplay on");
}

void RevealControls::setWidth(double width)
{
    const int gutter = int(std::round(Vitrel::Metrics::pageGutter(width)));
    row_->setContentsMargins(gutter, 12, gutter, 12);
}

void RevealControls::setReduceMotion(bool on)
{
    reduceMotion_ = on;
    refresh();
}

void RevealControls::setShowsKeys(bool shows)
{
    // This check also ends the round trip of closing: close() hides the popover, whose callback
    // calls here again with false. The flag therefore has to be updated before close() is called.
    if (shows == showsKeys_)
        return;
    showsKeys_ = shows;
    keys_->setActive(shows);
    if (!shows) {
        if (popover_)
            popover_->close();
        return;
    }
    // The popover is a child of the bar and may be hidden while the bar is being torn down; the
    // guarded pointer keeps the callback from calling into a destroyed bar.
    auto* popover = new KeysPopover(this, [self = QPointer<RevealControls>(this)] {
        if (self)
            self->setShowsKeys(false);
    });
    popover_ = popover;
    card_ = popover->card;
    // Sized before it is placed, since the position is worked out from its width and height.
    popover->adjustSize();
    // Lines up the right edges of card and button, with the card 8 pixels above. For a button
    // corner at (900, 700) and a card of 240 by 180, the card goes to (660, 512).
    const QPoint anchor = keys_->mapToGlobal(QPoint(keys_->width(), 0));
    popover->move(anchor.x() - popover->width(), anchor.y() - popover->height() - 8);
    popover->show();
}

QString RevealControls::statusShown() const
{
    return status_->text();
}

QString RevealControls::positionShown() const
{
    return position_->text();
}

void RevealControls::pressContinue()
{
    if (model_)
        model_->advance();
}

void RevealControls::pressPrevious()
{
    // The disabled Previous button stops clicks but not the left arrow key, which calls this
    // directly, so the check is repeated here.
    if (model_ && model_->canGoBack())
        model_->previous();
}

void RevealControls::pressSpace()
{
    if (!model_)
        return;
    // While autoplay is on, Space only pauses or resumes, whatever the motion setting. Turning
    // autoplay on is what reduced motion prevents, as it does for the disabled switch.
    if (model_->autoplay())
        model_->togglePause();
    else if (!reduceMotion_)
        model_->setAutoplay(true);
}

void RevealControls::pressSkip()
{
    if (model_)
        model_->skipToInsight();
}

void RevealControls::refresh()
{
    // Without a model the bar keeps its last labels.
    if (!model_)
        return;
    const bool autoplay = model_->autoplay();
    const bool paused = model_->isPaused();
    previous_->setEnabled(model_->canGoBack());
    status_->setText(statusText(autoplay, paused));
    position_->setText(model_->positionLabel());
    autoplay_->setText(autoplay ? QStringLiteral("Autoplay on") : QStringLiteral("Autoplay off"));
    // The button's constructor set an explicit accessible name, which does not follow setText(),
    // so it is renewed with each label here and below.
    autoplay_->setAccessibleName(autoplay_->text());
    autoplay_->setActive(autoplay);
    autoplay_->setEnabled(!reduceMotion_);
    autoplay_->setToolTip(reduceMotion_ ? reducedMotionHelp : autoplayHelp);
    // The button's fixed size comes from its hint, which follows the label, so the row has to
    // measure it again.
    autoplay_->updateGeometry();
    // Hidden while pacing is manual, when there is nothing to pause; its label is still kept
    // current for the next time it shows.
    pause_->setVisible(autoplay);
    pause_->setText(paused ? QStringLiteral("Resume") : QStringLiteral("Pause"));
    pause_->setAccessibleName(pause_->text());
    pause_->setActive(paused);
    pause_->updateGeometry();
    continue_->setText(model_->continueLabel());
    continue_->setAccessibleName(continue_->text());
    continue_->updateGeometry();
}

void RevealControls::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // The fill is partly transparent, so what lies behind the bar shows through; the hairline is
    // then drawn along the top edge.
    p.fillRect(rect(), withOpacity(Vitrel::Palette::shell, 0.78));
    p.fillRect(QRectF(0, 0, width(), Vitrel::Metrics::hairline), Vitrel::Palette::hairline);
}

} // namespace qv
