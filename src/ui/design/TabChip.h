#pragma once

// A tab-like chip: accent fill with dark ink when active, tertiary text on nothing otherwise. No press
// scaling. The label is plain text in a font the caller chooses.

#include <QAbstractButton>

namespace qv::VitrelUI {

class TabChip : public QAbstractButton
{
    Q_OBJECT

public:
    explicit TabChip(const QString& label, bool isActive = false, QWidget* parent = nullptr);

    bool isActive() const { return active_; }
    void setActive(bool active);
    void setLabelFont(const QFont& font);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool active_;
};

} // namespace qv::VitrelUI
