#pragma once

// A picture of a screen that has just been replaced, laid over its place and faded out, so the old
// screen and the new one cross-fade although only the new one still exists. It removes itself when
// the fade ends (or at once when the fade takes no time).

#include <QEasingCurve>
#include <QImage>
#include <QVariantAnimation>
#include <QWidget>

namespace qv {

class FadeOverlay : public QWidget
{
    Q_OBJECT

public:
    // Pictures `leaving` (a child of `host`) as it is now and fades the picture out over `ms`.
    static FadeOverlay* over(QWidget* host, QWidget* leaving, int ms, QEasingCurve curve = QEasingCurve::InOutQuad);

    double opacity() const { return opacity_; }
    ~FadeOverlay() override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    FadeOverlay(QWidget* host, QImage picture, QRect at);

    QImage picture_;
    double opacity_ = 1;
    QVariantAnimation animation_;
};

} // namespace qv
