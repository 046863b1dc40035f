#pragma once

// The top bar of the reveal while a scene plays: the button that closes the reveal, the scene rail,
// and buttons that open the full report (when it can be read) and the chart builder (when the read
// has a timeline with at least one bucket). The whole bar dims to 0.4 while a black screen plays,
// easing over 0.6 s, and stays clickable.

#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

class QBoxLayout;
class QGraphicsOpacityEffect;

namespace qv {

class RevealModel;
class RoundIconButton;
class SceneRail;

class RevealChrome : public QWidget
{
    Q_OBJECT

public:
    static constexpr double dimmed = 0.4;
    static constexpr int dimMs = 600;

    RevealChrome(RevealModel& model, double width, bool canRead, QWidget* parent = nullptr);

    // Whether the read has a timeline the chart builder can play.
    static bool hasChartableTimeline(const RevealModel& model);

    void setWidth(double width);
    void setCanRead(bool canRead);
    // The opacity the bar is heading for.
    double targetOpacity() const { return target_; }

    RoundIconButton* closeButton() const { return close_; }
    RoundIconButton* readButton() const { return read_; }
    RoundIconButton* labButton() const { return lab_; }
    SceneRail* rail() const { return rail_; }

Q_SIGNALS:
    void closeRequested();
    void readRequested();
    void labRequested();

private:
    void refresh();

    QPointer<RevealModel> model_;
    bool canRead_;
    double target_ = 1;
    QBoxLayout* row_ = nullptr;
    QWidget* content_ = nullptr;
    QGraphicsOpacityEffect* fade_ = nullptr;
    QVariantAnimation dim_;
    RoundIconButton* close_ = nullptr;
    SceneRail* rail_ = nullptr;
    RoundIconButton* read_ = nullptr;
    RoundIconButton* lab_ = nullptr;
};

} // namespace qv
