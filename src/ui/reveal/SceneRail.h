#pragma once

// The reveal's scene rail: one thin mark per scene sharing the rail's width, cool for the scene on
// the stage, cool at 0.45 for scenes passed and the inactive track colour for scenes to come. The
// whole 20-point strip of a mark takes clicks: a click jumps to that scene's black screen (also for
// the current scene, which starts it over). A mark's help text names the scene's headline. To
// assistive technology the rail is a group of buttons, one per mark, pressed the same way.

#include <optional>

#include <QList>
#include <QPointer>
#include <QRectF>
#include <QWidget>

namespace qv {

class RevealModel;
struct CinematicScene;

class SceneRail : public QWidget
{
    Q_OBJECT

public:
    static constexpr double markHeight = 2;
    static constexpr double markPadding = 9;
    static constexpr double markSpacing = 4;

    explicit SceneRail(RevealModel& model, QWidget* parent = nullptr);

    // The clickable strip of each of `count` marks across `width`, and of one of them.
    static QList<QRectF> markStrips(double width, int count);
    static QRectF markStrip(double width, int count, int mark);
    static QColor markColor(int mark, int current);
    // "Insight 3: " and the scene's headline as display text.
    static QString helpText(int mark, const CinematicScene& scene);
    static QString accessibleNameOf(int mark);

    // The mark under `x`, or -1.
    int markAt(double x) const;
    int markCount() const;
    int currentMark() const;
    // The help text of one mark of this rail's report, empty past its scenes.
    QString helpTextOf(int mark) const;
    // Jumps to a mark's black screen, as a click on it does.
    void jumpTo(int mark);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;

private:
    // Where marks start (`step` apart) and the gap between them; no gap once marks would be
    // narrower than a pixel.
    struct Pitch
    {
        double step = 0;
        double gap = 0;
    };
    static Pitch pitchOf(double width, int count);
    // The mark a key on the focused rail jumps to, if it is one of the rail's keys.
    std::optional<int> markForKey(int key) const;

    QPointer<RevealModel> model_;
};

} // namespace qv
