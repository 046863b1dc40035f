#pragma once

// The symbols of the dossier that the design kit does not draw (chevrons, warning triangles, the
// search glass, the eye, circled marks, the chat bubbles, the return arrow), drawn as paths like the
// kit's own, and a small widget that shows one symbol at a point size.

#include <QColor>
#include <QRectF>
#include <QString>
#include <QWidget>

class QPainter;

namespace qv {

namespace DossierSymbol {
// Draws `name` in `box`: the dossier's own symbols, else the design kit's; false for an unknown name.
bool paint(QPainter& p, const QString& name, const QRectF& box, const QColor& color, double lineWidth);
bool has(const QString& name);
} // namespace DossierSymbol

// One symbol in a square of its point size; bold symbols draw with a heavier line.
class SymbolView : public QWidget
{
    Q_OBJECT

public:
    SymbolView(
        const QString& name, double pointSize, const QColor& color, bool bold = false, QWidget* parent = nullptr);

    QString name() const { return m_name; }
    QColor color() const { return m_color; }
    double pointSize() const { return m_size; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_name;
    double m_size;
    QColor m_color;
    bool m_bold;
};

} // namespace qv
