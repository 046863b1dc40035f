#pragma once

// The small "You" / "Them" button of a who-is-who row: a chip in the role's tint while the row holds
// that role, a quiet elevated chip otherwise.

#include "core/analysis/ParticipantSelection.h"
#include "ui/design/PressableButton.h"
#include "ui/design/Vitrel.h"

namespace qv {

class RoleButton : public VitrelUI::PressableButton
{
    Q_OBJECT

public:
    RoleButton(const QString& title, ParticipantSelection::Role role, bool active, QWidget* parent = nullptr);
    bool isActive() const { return active_; }
    ParticipantSelection::Role role() const { return role_; }
    QSize sizeHint() const override;
    QFont titleFont() const;
    // How far below the top the title stands, at the button's natural height.
    double baseline() const;

protected:
    void paintFace(QPainter& painter, const QRectF& rect) override;
    double focusRadius() const override { return Vitrel::Radius::chip; }

private:
    ParticipantSelection::Role role_;
    bool active_;
};

} // namespace qv
