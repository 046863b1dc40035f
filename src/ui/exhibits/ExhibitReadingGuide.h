#pragma once

// The closed-by-default block under an exhibit that explains how to read it: "04  How to read this
// visual" over the exhibit kind's guide title and body.

#include "core/exhibits/ExhibitScene.h"
#include "ui/exhibits/ExhibitDisclosure.h"

namespace qv {

class ExhibitReadingGuide : public ExhibitDisclosure
{
    Q_OBJECT

public:
    ExhibitReadingGuide(ExhibitVisualType visualType, int chapter, QWidget* parent = nullptr);

    static QString titleFor(int chapter);
};

} // namespace qv
