#pragma once

// One symbol of the design's painter shown as a widget, in a square a little larger than its point
// size; a bold symbol draws with a heavier line. It takes no clicks, so a row around it stays one target.

#include <QColor>
#include <QString>
#include <QWidget>

namespace qv::VitrelUI {

class SymbolView : public QWidget
{
    Q_OBJECT

public:
    SymbolView(
        const QString& name, double pointSize, const QColor& color, bool bold = false, QWidget* parent = nullptr);

    QString name() const { return m_name; }
    QColor color() const { return m_color; }
    double pointSize() const { return m_size; }
    bool isBold() const { return m_bold; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_name;
    double m_size;
    QColor m_color;
    bool m_bold;
};

} // namespace qv::VitrelUI
