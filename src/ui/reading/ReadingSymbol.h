#pragma once

// The few symbols of the reading tabs that neither the design kit nor the dossier draws (the heart
// and house of a relationship track, the seal of a checked answer, sparkles, the copy sheets), drawn
// as paths like the kit's own, and a small widget that shows one symbol at a point size.

#include <QColor>
#include <QRectF>
#include <QString>
#include <QWidget>

class QPainter;

namespace qv {

namespace ReadingSymbol {
// Draws `name` in `box`: the reading tabs' own symbols, else the dossier's and the kit's; false for an
// unknown name, which then draws nothing.
bool paint(QPainter& p, const QString& name, const QRectF& box, const QColor& color, double lineWidth);
} // namespace ReadingSymbol

class ReadingSymbolView : public QWidget
{
    Q_OBJECT

public:
    ReadingSymbolView(
        const QString& name, double pointSize, const QColor& color, bool bold = false, QWidget* parent = nullptr);

    QString name() const { return m_name; }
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
