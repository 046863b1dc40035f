#pragma once

// A padded plate for report content: a surface in a 22-point rounded rectangle with a hairline border,
// optionally a 2-point coloured stripe on its leading edge and registration ticks at two corners. It takes
// all the width offered and lays its content out inside the padding.

#include "ui/design/Vitrel.h"

#include <optional>

#include <QWidget>

namespace qv::VitrelUI {

class Plate : public QWidget
{
    Q_OBJECT

public:
    explicit Plate(QWidget* content = nullptr, const QColor& fill = Vitrel::Palette::surface, bool ticked = false,
        std::optional<QColor> edge = std::nullopt, double padding = Vitrel::Space::plate, QWidget* parent = nullptr);

    void setContent(QWidget* content);
    QWidget* content() const { return content_; }
    double padding() const { return padding_; }
    bool isTicked() const { return ticked_; }
    std::optional<QColor> edge() const { return edge_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The part of the plate drawn to show `exposed`: the whole plate, or a shorter plate that shows
    // the same pixels there.
    QRect drawnRect(const QRect& exposed) const;

    QWidget* content_ = nullptr;
    QColor fill_;
    bool ticked_;
    std::optional<QColor> edge_;
    double padding_;
};

} // namespace qv::VitrelUI
