#pragma once

// The whole content of one report window. Over the cinematic backdrop it shows one screen for the
// model's phase: the opening screen while the read loads, the player (top bar, scene stage and
// controls) while the scenes play, the closing read after the last scene and the failure panel when
// the load failed; the dossier takes their place while it is open, and the chart builder opens as a
// sheet over the whole window, with the screen under it out of reach. It starts the load when first
// shown, runs the autoplay wait afresh on every change of the model's clock key, and sends the
// reveal's usage events, each scene's only once per window. It keeps no report data of its own.

#include "core/insights/EvidenceFocus.h"
#include "core/reveal/RevealModel.h"
#include "core/util/Cancellation.h"
#include "ui/design/CoverSheet.h"
#include "ui/reveal/RevealChrome.h"
#include "ui/reveal/RevealControls.h"
#include "ui/reveal/RevealServices.h"
#include "ui/reveal/SceneStage.h"

#include <memory>
#include <optional>

#include <QPointer>
#include <QSet>
#include <QSizeF>
#include <QWidget>

namespace qv {

class CinematicBackdrop;
class ClosingRead;
class DossierView;
class RevealFailure;
class RevealOpening;

class RevealView : public QWidget
{
    Q_OBJECT

public:
    enum class Screen { none, opening, player, closing, failure, dossier };

    static constexpr double controlsAllowance = 130;
    static constexpr double minimumStageHeight = 280;

    RevealView(RevealModel& model, double width, const RevealServices& services = {}, QWidget* parent = nullptr);
    ~RevealView() override;

    // The scene stage's size in a container of `container`: its width by its height less 130, at
    // least 280.
    static QSizeF stageSize(QSizeF container);

    RevealModel& model() const { return *model_; }
    Screen screen() const { return screen_; }
    QWidget* screenWidget() const { return screenWidget_; }
    bool isReading() const { return reading_; }
    bool showsLab() const { return showsLab_; }
    const std::optional<EvidenceFocus>& evidenceFocus() const { return evidenceFocus_; }
    bool backdropIsDark() const;
    bool reduceMotion() const { return reduceMotion_; }

    // The screens while they are shown.
    RevealOpening* opening() const;
    RevealChrome* chrome() const { return chrome_; }
    SceneStage* stage() const { return stage_; }
    RevealControls* controls() const { return controls_; }
    ClosingRead* closing() const;
    RevealFailure* failure() const;
    DossierView* dossier() const;
    VitrelUI::CoverSheet* labSheet() const { return sheet_; }

    // For a window just opened: the keyboard starts where Return goes on, Continue on the player and
    // elsewhere the screen's first control that does not close the window, marked when `marked`. The
    // opening screen, which has nothing but its close, keeps it on the view until the next screen.
    void takeKeyboard(bool marked);

    // The actions the screens call.
    void openReader();
    void openLab();
    void closeLab();
    void openEvidence(const QStringList& refs, const QString& label);
    void backToReveal();

Q_SIGNALS:
    void closeRequested();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    Screen chosenScreen() const;
    void chooseScreen();
    QWidget* makeScreen(Screen screen);
    QWidget* makePlayer();
    void place();
    void followPhase();
    void followIndex();
    void countScene(int index);
    // While the chart builder is up, the screen under it takes no keys, clicks or focus.
    void keepSheetInFront();
    QWidget* startControl() const;
    void landKeyboard();
    void restartAutoplay();

    QPointer<RevealModel> model_;
    RevealServices services_;
    double width_;
    bool reduceMotion_ = false;
    bool started_ = false;
    bool showsLab_ = false;
    bool reading_ = false;
    QSet<QString> counted_;
    std::optional<EvidenceFocus> evidenceFocus_;
    // Set from takeKeyboard() until a screen has somewhere to start: whether to mark it.
    std::optional<bool> keyboardWanted_;
    RevealModel::Phase::Kind lastPhase_;

    CinematicBackdrop* backdrop_ = nullptr;
    Screen screen_ = Screen::none;
    QString failureShown_;
    QPointer<QWidget> screenWidget_;
    QPointer<RevealChrome> chrome_;
    QPointer<SceneStage> stage_;
    QPointer<RevealControls> controls_;
    QPointer<VitrelUI::CoverSheet> sheet_;

    CancellationSource life_;
    std::shared_ptr<CancellationSource> autoplayRun_;
};

} // namespace qv
