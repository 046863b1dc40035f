#pragma once

// The label of section titles: a size-12 system label; the primary text colour is always replaced by the
// cool accent.

#include "ui/design/SystemLabel.h"

namespace qv::VitrelUI {

class TickedLabel : public SystemLabel
{
    Q_OBJECT

public:
    explicit TickedLabel(
        const QString& text, const QColor& color = Vitrel::Palette::textPrimary, QWidget* parent = nullptr);
};

} // namespace qv::VitrelUI
