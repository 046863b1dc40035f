#pragma once

// The small upper-case label over an exhibit block, in tracked mono type.

#include "ui/design/TextLine.h"

namespace qv {

class ExhibitEyebrow : public VitrelUI::TextLine
{
    Q_OBJECT

public:
    explicit ExhibitEyebrow(const QString& text, QWidget* parent = nullptr);

    QString shownText() const override { return text().toUpper(); }
};

} // namespace qv
