#pragma once

// The closing lines of the reveal, drawn in the black screen's finale tones and centred in the page:
// hidden until shown, then each line fades in and rises into place over the fade-in time, 0.11 s
// after the one above it (a 0.2 s ease-out for all under reduced motion). The lines and their glows
// are laid out once per stage size; a frame only composites them.

#include "ui/stage/BlackoutLines.h"

#include <QElapsedTimer>
#include <QSizeF>
#include <QStringList>
#include <QVariantAnimation>
#include <QWidget>

namespace qv {

class FinaleLines : public QWidget
{
    Q_OBJECT

public:
    FinaleLines(QStringList lines, QSizeF stage, double fadeInSeconds, bool reduceMotion, QWidget* parent = nullptr);

    // How far line `i` has come `seconds` after the lines were shown, 0 to 1.
    static double visibility(int i, double seconds, double fadeInSeconds, bool reduceMotion);

    void setShown(bool shown);
    // Brings shown lines to their places at once.
    void complete();
    bool isShown() const { return shown_; }
    void setStageSize(QSizeF stage);
    const BlackoutLines& lines() const { return lines_; }
    // Seconds since the lines were shown, as last drawn.
    double seconds() const { return seconds_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void relayout();

    QStringList texts_;
    QSizeF stage_;
    double fadeIn_;
    bool reduceMotion_;
    bool shown_ = false;
    double seconds_ = 0;
    BlackoutLines lines_;
    QRectF bounds_;
    QVariantAnimation clock_;
};

} // namespace qv
