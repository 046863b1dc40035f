#pragma once

// The end of the reveal, shown once the last scene's insight is left: "The read", the closing lines
// in the finale tones, and below them, fading in, the answer to the user's question, the
// whole-history exhibit (once the background build has drawn it), the action plan and the ways on.
// Each time it comes on screen it starts hidden and, after half the finale's silence (at once under
// reduced motion or when it does not scroll), shows its lines; the read column follows 0.8 s later.

#include "core/util/Cancellation.h"
#include "ui/reveal/RevealServices.h"
#include "ui/stage/StageViews.h"

#include <QPointer>
#include <QSizeF>
#include <QWidget>
#include <qcoro/qcorotask.h>

class QBoxLayout;
class QAbstractAnimation;
class QScrollArea;

namespace qv {

namespace VitrelUI {
class ShownOpacity;
}

class ActionPlan;
class ClosingActions;
class FinaleLines;
class QuestionAnswer;
class RevealModel;

class ClosingRead : public QWidget
{
    Q_OBJECT

public:
    static inline const QString defaultLine = QStringLiteral("That is the whole read.");
    static constexpr double columnWidth = 680;

    struct Options
    {
        // The read has a timeline with at least one bucket: "Build a chart" is offered.
        bool offersLab = false;
        StageViews::EvidenceAction onOpenEvidence;
        bool scrollable = true;
        bool reduceMotion = false;
    };

    ClosingRead(RevealModel& model, double width, QSizeF size, Options options, const RevealServices& services = {},
        QWidget* parent = nullptr);
    ~ClosingRead() override;

    // The entrance's wait: half the finale's silence, in whole milliseconds.
    static int entranceDelayMs();
    // The finale lines, or the one default line when there are none.
    static QStringList linesFor(const QStringList& finaleLines);

    void setWidth(double width);
    void setSize(QSizeF size);
    bool isShown() const { return shown_; }
    // Where the read column's fade is heading, 0 or 1.
    double columnTarget() const { return shown_ ? 1 : 0; }
    // Whether the read column has finished fading in.
    bool isColumnIn() const;
    // Ends the entrance now, everything in place (for pictures of the finished page).
    void completeEntrance();

    FinaleLines* finale() const { return finale_; }
    QuestionAnswer* question() const { return question_; }
    ActionPlan* plan() const { return plan_; }
    ClosingActions* actions() const { return actions_; }
    // The exhibit plate while it is shown.
    QWidget* exhibitPlate() const { return plate_; }
    int exhibitChapter() const { return chapter_; }
    QScrollArea* scroller() const { return scroll_; }

Q_SIGNALS:
    void readRequested();
    void labRequested();
    void closeRequested();

private:
    QCoro::Task<void> enter();
    void show_();
    void refreshPlate();

    QPointer<RevealModel> model_;
    Options options_;
    RevealServices services_;
    QSizeF size_;
    bool shown_ = false;
    int chapter_ = 0;
    CancellationSource life_;
    QPointer<QAbstractAnimation> columnIn_;

    QScrollArea* scroll_ = nullptr;
    QBoxLayout* page_ = nullptr;
    QWidget* column_ = nullptr;
    QBoxLayout* columnLayout_ = nullptr;
    VitrelUI::ShownOpacity* columnFade_ = nullptr;
    FinaleLines* finale_ = nullptr;
    QuestionAnswer* question_ = nullptr;
    QPointer<QWidget> plate_;
    ActionPlan* plan_ = nullptr;
    ClosingActions* actions_ = nullptr;
};

} // namespace qv
