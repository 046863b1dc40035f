#pragma once

// A small capsule naming a band ("high", "low", "unknown" …): a 5-point dot and a label, both tinted by
// the band's words, on the tint at 0.1. The caption, when given, comes first: "Signal · LOW". Given
// less than its width, the chip narrows and its text ends in "…".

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

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The shown text's advance, measured once (the text never changes), and the text elided for the
    // last width narrower than the chip's own.
    double textAdvance() const;
    QString fittedText(double width) const;

    QString band_;
    std::optional<QString> caption_;
    mutable std::optional<double> advance_;
    mutable double elidedWidth_ = -1;
    mutable QString elided_;
};

} // namespace qv::VitrelUI
