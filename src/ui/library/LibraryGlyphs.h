#pragma once

// The few small symbols the library pages draw (a person, two people, a magnifying glass, a filled
// circle with a cross, a circled check mark), drawn as paths in a square box so no icon theme is
// needed; a mark and a plain borderless button that show one of them; the library's spinning progress
// indicator; and the row that centres its wrapping notes.

#include <QAbstractButton>
#include <QColor>
#include <QRectF>
#include <QVariantAnimation>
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

// An indeterminate spinner: an arc on a faint ring, turning clockwise once a second while it is on
// screen.
class Spinner : public QWidget
{
    Q_OBJECT

public:
    explicit Spinner(const QColor& color, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {22, 22}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QColor m_color;
    QVariantAnimation m_turn;
    double m_angle = 0;
};

} // namespace qv::LibraryGlyphs
