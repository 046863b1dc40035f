#pragma once

// A large monospaced figure, set tight; shrinks to 60 % on one line before it is cut.

#include "ui/design/TextLine.h"
#include "ui/design/Vitrel.h"

namespace qv::VitrelUI {

class Figure : public TextLine
{
    Q_OBJECT

public:
    explicit Figure(const QString& text, double size = 30, const QColor& color = Vitrel::Palette::textPrimary,
        QWidget* parent = nullptr);
};

} // namespace qv::VitrelUI
