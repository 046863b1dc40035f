#pragma once

// A one-point horizontal rule in the hairline colour, as wide as it is offered.

#include <QWidget>

namespace qv::VitrelUI {

class Hairline : public QWidget
{
    Q_OBJECT

public:
    explicit Hairline(QWidget* parent = nullptr);

    QSize sizeHint() const override { return QSize(40, 1); }

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace qv::VitrelUI
