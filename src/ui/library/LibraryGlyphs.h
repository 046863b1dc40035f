#pragma once

// The few small symbols the library pages draw (a person, two people, a magnifying glass, a filled
// circle with a cross, a circled check mark), drawn as paths in a square box so no icon theme is
// needed; a mark and a plain borderless button that show one of them; and the row that centres its
// wrapping notes.

#include <QAbstractButton>
#include <QColor>
#include <QRectF>
#include <QWidget>

class QBoxLayout;
class QLabel;
class QPainter;

namespace qv::LibraryGlyphs {

enum class Glyph { person, people, magnifier, clearCircle, checkCircle, cross };

void draw(QPainter& p, Glyph glyph, const QRectF& box, const QColor& color);

// A row that centres a word-wrapping label at most `maxWidth` wide and lets it be as tall as its
// lines need (an aligned label would be held to its one-line size hint and cut).
QBoxLayout* centredWrapping(QLabel* label, int maxWidth);

// One glyph at a fixed size with a point of room around it; it only decorates.
class GlyphLabel : public QWidget
{
    Q_OBJECT

public:
    GlyphLabel(Glyph glyph, double glyphSize, const QColor& color, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Glyph m_glyph;
    double m_size;
    QColor m_color;
};

// A borderless button showing one glyph, with a tooltip.
class GlyphButton : public QAbstractButton
{
    Q_OBJECT

public:
    GlyphButton(Glyph glyph, double glyphSize, const QColor& color, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Glyph m_glyph;
    double m_size;
    QColor m_color;
};

} // namespace qv::LibraryGlyphs
