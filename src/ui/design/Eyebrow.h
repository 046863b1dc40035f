#pragma once

// The kicker text above titles: semibold, tracked, in the cool accent by default.

#include "ui/design/TextLine.h"
#include "ui/design/Vitrel.h"

namespace qv::VitrelUI {

class Eyebrow : public TextLine
{
    Q_OBJECT

public:
    explicit Eyebrow(const QString& text, const QColor& color = Vitrel::Palette::cool, double size = 12,
        double trackingEm = 0.04, QWidget* parent = nullptr);
};

} // namespace qv::VitrelUI
