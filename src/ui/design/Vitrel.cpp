#include "ui/design/Vitrel.h"

#include <QGuiApplication>
#include <QScreen>

namespace qv::Vitrel::Typography {

namespace {

// Sizes are given in logical pixels; QFont wants points at the screen's logical resolution.
double pointsFor(double pixels)
{
    double dpi = 96;
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        dpi = screen->logicalDotsPerInchY();
    return pixels * 72.0 / (dpi > 0 ? dpi : 96);
}

QFont make(const char* family, QFont::StyleHint hint, double size, QFont::Weight weight)
{
    QFont font(QString::fromLatin1(family));
    font.setStyleHint(hint, QFont::PreferAntialias);
    font.setPointSizeF(pointsFor(size));
    font.setWeight(weight);
    font.setKerning(true);
    return font;
}

// Large text uses the display cut of the sans face, as the system does from 20 points on.
const char* sansFor(double size)
{
    return size >= 20 ? displayFamily : sansFamily;
}

} // namespace

QFont display(double size)
{
    return make(sansFor(size), QFont::SansSerif, size, QFont::Bold);
}

QFont title(double size)
{
    return make(sansFor(size), QFont::SansSerif, size, QFont::DemiBold);
}

QFont body(double size)
{
    return make(sansFamily, QFont::SansSerif, size, QFont::Normal);
}

QFont label(double size, QFont::Weight weight)
{
    return make(sansFamily, QFont::SansSerif, size, weight);
}

QFont mono(double size, QFont::Weight weight)
{
    QFont font = make(monoFamily, QFont::Monospace, size, weight);
    font.setFixedPitch(true);
    return font;
}

QFont figure(double size, QFont::Weight weight)
{
    return mono(size, weight);
}

QFont serif(double size, QFont::Weight weight)
{
    return make(serifFamily, QFont::Serif, size, weight);
}

QFont tracked(QFont font, double points)
{
    font.setLetterSpacing(QFont::AbsoluteSpacing, points);
    return font;
}

} // namespace qv::Vitrel::Typography
