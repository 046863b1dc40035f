#pragma once

// The all-purpose small label of the report screens: semibold at size + 1.5, tracked by 0.04 x size,
// one line that shrinks to 80 % before it is cut. Text that arrives all in capitals is shown in
// sentence case.

#include "core/design/SentenceCase.h"
#include "ui/design/TextLine.h"
#include "ui/design/Vitrel.h"

namespace qv::VitrelUI {

using Vitrel::sentenceCase;

class SystemLabel : public TextLine
{
    Q_OBJECT

public:
    explicit SystemLabel(const QString& text, const QColor& color = Vitrel::Palette::textTertiary,
        double size = Vitrel::Typography::labelSize, bool fixed = false, QWidget* parent = nullptr);

    // The system label's face at `size`, for components that paint such labels themselves.
    static QFont font(double size);

    QString shownText() const override { return sentenceCase(text()); }
    double size() const { return size_; }

private:
    double size_;
};

} // namespace qv::VitrelUI
