#pragma once

// The bar along the bottom of the reveal while a scene plays: Previous, the pacing status and the
// position, the autoplay switch, Pause or Resume while autoplay is on, the card of keys, and Continue.
// While the bar is on screen it binds the reveal's keys to its window: right arrow and Return
// continue, left arrow steps back (when Previous can), Space pauses or resumes autoplay (or turns it
// on, unless motion is reduced) and S skips to the interpretation. Its buttons take no keyboard
// focus, so a key never also presses a button. Every action calls the model at once.

#include "ui/reveal/ShortcutsCard.h"
#include <QPointer>
#include <QWidget>

class QBoxLayout;
class QShortcut;

namespace qv {

class RevealButton;
class RevealModel;

namespace VitrelUI {
class SystemLabel;
class TextLine;
} // namespace VitrelUI

class RevealControls : public QWidget
{
    Q_OBJECT

public:
    static inline const QString autoplayHelp = QStringLiteral("Let each movement advance on its own reading time");
    static inline const QString reducedMotionHelp = QStringLiteral("Autoplay stays off while Reduce Motion is on.");
    static inline const QString keysHelp = QStringLiteral("The keys this reveal answers to");

    RevealControls(RevealModel& model, double width, bool reduceMotion, QWidget* parent = nullptr);

    // "Manual pacing", "Paused" or "Autoplay on".
    static QString statusText(bool autoplay, bool paused);

    void setWidth(double width);
    void setReduceMotion(bool on);
    bool reduceMotion() const { return reduceMotion_; }
    bool showsKeys() const { return showsKeys_; }
    void setShowsKeys(bool shows);

    RevealButton* previousButton() const { return previous_; }
    RevealButton* autoplayButton() const { return autoplay_; }
    RevealButton* pauseButton() const { return pause_; }
    RevealButton* keysButton() const { return keys_; }
    RevealButton* continueButton() const { return continue_; }
    QString statusShown() const;
    QString positionShown() const;
    // The card while it is open.
    ShortcutsCard* keysCard() const { return card_; }

    // What the keys do (the shortcuts call these).
    void pressContinue();
    void pressPrevious();
    void pressSpace();
    void pressSkip();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();
    void bindKey(int key, void (RevealControls::*action)());

    QPointer<RevealModel> model_;
    bool reduceMotion_;
    bool showsKeys_ = false;
    QBoxLayout* row_ = nullptr;
    RevealButton* previous_ = nullptr;
    VitrelUI::SystemLabel* status_ = nullptr;
    VitrelUI::TextLine* position_ = nullptr;
    RevealButton* autoplay_ = nullptr;
    RevealButton* pause_ = nullptr;
    RevealButton* keys_ = nullptr;
    RevealButton* continue_ = nullptr;
    QPointer<QWidget> popover_;
    QPointer<ShortcutsCard> card_;
};

} // namespace qv
