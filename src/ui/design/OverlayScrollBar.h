#pragma once

// A thin scroll bar in the design's colours drawn over the right edge of a scroll area, in place of
// the platform's bar: it takes no room from the content, shows while the content scrolls and while
// the pointer is over the area, and fades out a moment after. Its thumb can be dragged and its track
// clicked a page at a time. The area's own vertical bar stays hidden and keeps the range and value.

#include <QTimer>
#include <QVariantAnimation>
#include <QWidget>

class QAbstractScrollArea;
class QScrollBar;

namespace qv::VitrelUI {

class OverlayScrollBar : public QWidget
{
    Q_OBJECT

public:
    static constexpr int trackWidth = 12; // the strip that takes the pointer
    static constexpr int thumbWidth = 6;
    static constexpr int hoverThumbWidth = 8;
    static constexpr int minimumThumb = 28;
    static constexpr int lingerMs = 900;

    // Installs the bar on `area`, which owns it.
    static OverlayScrollBar* install(QAbstractScrollArea* area);

    // Whether the content is longer than the area, so there is something to scroll.
    bool isScrollable() const;
    // 0 (hidden) to 1 (fully shown).
    double visibility() const { return visibility_; }
    // The thumb's rectangle in this widget's coordinates, at full width.
    QRectF thumbRect() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    explicit OverlayScrollBar(QAbstractScrollArea* area);
    void place();
    void reveal();
    void fadeTo(double target);
    void lingerThenHide();
    bool pointerOverArea() const;

    QAbstractScrollArea* area_;
    QScrollBar* bar_;
    QVariantAnimation fade_;
    QTimer linger_;
    double visibility_ = 0;
    bool hovered_ = false;
    bool dragging_ = false;
    double dragOffset_ = 0;
};

} // namespace qv::VitrelUI
