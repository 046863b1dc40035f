#pragma once

// Small monospaced text for dates, counts, identifiers and small print.

#include "ui/design/TextLine.h"
#include "ui/design/Vitrel.h"

namespace qv::VitrelUI {

class Mono : public TextLine
{
    Q_OBJECT

public:
    explicit Mono(const QString& text, double size = 11.5, double trackingEm = 0.02,
        const QColor& color = Vitrel::Palette::textTertiary, QWidget* parent = nullptr);
};

} // namespace qv::VitrelUI
