#pragma once

// The head-to-head of a finding card: the comparison's label over two sides that share the row equally
// around a one-point divider. A side shows a coloured bar, its label and its figure; the user's side is
// amber, the other person's cyan, and a side that is neither person stays neutral.

#include "core/stage/FindingFrame.h"

#include <QWidget>

namespace qv {

class FindingComparison : public QWidget
{
    Q_OBJECT

public:
    explicit FindingComparison(const FindingFrame::Comparison& comparison, QWidget* parent = nullptr);

    // The colour of a side's bar and of its label.
    static QColor barColor(const FindingFrame::Comparison::Side& side);
    static QColor labelColor(const FindingFrame::Comparison::Side& side);

    // One side: the bar beside its label over its figure.
    static QWidget* side(const FindingFrame::Comparison::Side& side);

    const FindingFrame::Comparison& comparison() const { return comparison_; }

private:
    FindingFrame::Comparison comparison_;
};

} // namespace qv
