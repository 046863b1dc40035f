#pragma once

// One headline figure in a bordered cell: a small capitalised title, the value large in its tint with
// an optional suffix, and an optional detail line. At least 72 points tall; it takes the width offered.

#include <optional>

#include <QColor>
#include <QWidget>

namespace qv {

namespace VitrelUI {
class TextLine;
}

class FigureCell : public QWidget
{
    Q_OBJECT

public:
    FigureCell(const QString& title, const QString& value, const std::optional<QString>& suffix,
        const std::optional<QString>& detail, const QColor& tint, QWidget* parent = nullptr);

    QString title() const { return title_; }
    QString value() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString title_;
    VitrelUI::TextLine* value_;
};

} // namespace qv
