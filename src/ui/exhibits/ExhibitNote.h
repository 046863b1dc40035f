#pragma once

// One note paragraph under an exhibit block: plain, or in the warning colour as a caution. It wraps to
// as many lines as it needs and is never cut.

#include "ui/design/WrappedText.h"

namespace qv {

class ExhibitNote : public VitrelUI::WrappedText
{
    Q_OBJECT

public:
    explicit ExhibitNote(const QString& text, bool caution = false, QWidget* parent = nullptr);

    bool isCaution() const { return caution_; }

private:
    bool caution_;
};

} // namespace qv
