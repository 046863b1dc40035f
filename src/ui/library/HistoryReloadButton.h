#pragma once

// Command Center's reload control: a circular arrow in a 24-point square that turns, once every 0.9
// seconds, while the list loads (and the button is disabled), and comes back to rest when it ends.

#include <QAbstractButton>
#include <QVariantAnimation>

namespace qv {

class HistoryReloadButton : public QAbstractButton
{
    Q_OBJECT

public:
    explicit HistoryReloadButton(QWidget* parent = nullptr);

    void setSpinning(bool spinning);
    bool isSpinning() const { return m_spin.state() == QAbstractAnimation::Running; }
    double angle() const { return m_angle; }

    QSize sizeHint() const override { return QSize(24, 24); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVariantAnimation m_spin;
    QVariantAnimation m_settle;
    double m_angle = 0;
};

} // namespace qv
