#pragma once

// An indeterminate spinner: an arc on a faint ring, turning clockwise once a second while it is on
// screen.

#include <QVariantAnimation>
#include <QWidget>

namespace qv::VitrelUI {

class Spinner : public QWidget
{
    Q_OBJECT

public:
    explicit Spinner(const QColor& color, QWidget* parent = nullptr);

    QSize sizeHint() const override { return {22, 22}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QColor m_color;
    QVariantAnimation m_turn;
    double m_angle = 0;
};

} // namespace qv::VitrelUI
