#pragma once

// A small capsule naming a band ("high", "low", "unknown" …): a 5-point dot and a label, both tinted by
// the band's words, on the tint at 0.1. The caption, when given, comes first: "Signal · LOW". Given
// less than its width, the chip narrows and its text ends in "…".

#include "ui/design/KeptLine.h"

#include <optional>

#include <QColor>
#include <QWidget>

namespace qv::VitrelUI {

class BandChip : public QWidget
{
    Q_OBJECT

public:
    explicit BandChip(const QString& band, std::optional<QString> caption = std::nullopt, QWidget* parent = nullptr);

    // The tint chosen from the band text alone (never the caption), by the words it contains.
    static QColor tint(const QString& band);
    // The text shown: the band, or caption · band, in sentence case when all in capitals.
    QString shownText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // How many times the text was measured and cut to a width, for tests and probes.
    int measurings() const { return line_.measurings(); }
    int fittings() const { return line_.fittings(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString band_;
    std::optional<QString> caption_;
    // The text never changes: its shown form and tint are worked out once, its start measured once
    // and cut once per width narrower than the chip's own.
    QString shown_;
    QColor tint_;
    mutable KeptLine line_;
};

} // namespace qv::VitrelUI
