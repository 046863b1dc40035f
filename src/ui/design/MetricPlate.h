#pragma once

// One measured quantity on a plate: an optional accent index and the sentence-cased name, the value as a
// 27-point figure with its unit and its change (an arrow or a dash in the direction's colour), an optional
// note and an optional confidence footer under a hairline. Every value arrives as finished text.

#include "ui/design/Plate.h"

#include <optional>

namespace qv::VitrelUI {

class MetricPlate : public Plate
{
    Q_OBJECT

public:
    enum class Direction { Up, Down, Flat };
    struct Content
    {
        QString name;
        std::optional<QString> index;
        QString value;
        std::optional<QString> unit;
        std::optional<QString> delta;
        Direction direction = Direction::Flat;
        std::optional<QString> confidence;
        std::optional<QString> note;
    };

    explicit MetricPlate(const Content& content, QWidget* parent = nullptr);

    static QString symbol(Direction direction);
    static QColor color(Direction direction);

    const Content& metric() const { return content_; }

private:
    Content content_;
};

} // namespace qv::VitrelUI
