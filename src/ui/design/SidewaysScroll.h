#pragma once

// A row wider than its room, scrolled sideways without a bar: by the wheel (either direction turns
// it) and by keeping a chosen child in view. A soft fade in the colour behind the row marks each
// side where content is scrolled out of sight.

#include <QColor>
#include <QPointer>
#include <QScrollArea>

namespace qv::VitrelUI {

class SidewaysScroll : public QScrollArea
{
    Q_OBJECT

public:
    static constexpr int fadeWidth = 28;

    // `behind` is the colour the row is drawn on; the area itself paints no background.
    explicit SidewaysScroll(const QColor& behind, QWidget* parent = nullptr);

    // Scrolls `child` whole into view, now and again whenever the row's room changes (the first
    // layout, a resized window), so it never sits out of sight.
    void keepInView(QWidget* child);

protected:
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeFades();

    QWidget* m_leadingFade;
    QWidget* m_trailingFade;
    QPointer<QWidget> m_kept;
};

} // namespace qv::VitrelUI
