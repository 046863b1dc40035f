#pragma once

// One line of black-screen copy: its tone decides the face (serif bold and the lit gradient for the
// lead tones, regular plain copy for the rest), and the stage's size decides its type size and how
// wide it may wrap. The line is drawn once into an image with its two glows (a near one and a wide
// one), so a frame only composites it.

#include <QFont>
#include <QImage>
#include <QLinearGradient>
#include <QSizeF>
#include <QString>

namespace qv {

class BlackoutLine
{
public:
    enum class Tone { hero, body, monologue, finaleHero, finaleBody };

    BlackoutLine(QString text, Tone tone, QSizeF size);

    static bool isSerif(Tone tone);
    // min(max(min(h x height factor, w x width factor), floor), ceiling), h at least 1.
    static double fontSize(Tone tone, QSizeF stage);
    // min(k x s x 0.52, w - 80): k is 34 for the serif tones, 46 for the plain ones.
    static double maxWidth(Tone tone, QSizeF stage);
    // 0.1 x s for the plain tones, none for the serif ones.
    static double lineSpacing(Tone tone, QSizeF stage);
    static QFont font(Tone tone, QSizeF stage);
    // The tone of line `i` of a group of `count` lines.
    static Tone toneFor(int i, int count, bool finale);
    // White, #D8FBFF and #5FE4F7 from top to bottom (stops 0, 0.46, 1), over a unit box.
    static const QLinearGradient& lit();

    const QString& text() const { return text_; }
    Tone tone() const { return tone_; }
    QSizeF size() const { return size_; }

    // The line's text broken within maxWidth, one entry per visual line.
    QStringList wrapped() const;
    // The space the text takes: as wide as its widest visual line, as tall as all of them.
    QSizeF textSize() const;
    // The text and its glows, drawn at `ratio`; `origin` is where the text box's top-left sits in it.
    QImage render(double ratio, QPointF* origin) const;

    static constexpr double glowMargin = 48;

private:
    QString text_;
    Tone tone_;
    QSizeF size_;
};

} // namespace qv
