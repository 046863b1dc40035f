#pragma once

// A plate of the closing read: its content padded on every side over a rounded surface (radius 16)
// with a hairline border and registration ticks.

#include <QColor>
#include <QWidget>

namespace qv {

class ReadPlate : public QWidget
{
    Q_OBJECT

public:
    ReadPlate(QWidget* content, const QColor& fill, double padding, QWidget* parent = nullptr);

    QWidget* content() const { return content_; }
    QColor fill() const { return fill_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* content_;
    QColor fill_;
};

} // namespace qv
