/*
 * Gives the whole application the Fusion style, a 13-pixel font and a dark palette mixed from a
 * few named colours.
 */
#include "ui/design/AppPalette.h"

#include <QApplication>
#include <QFont>
#include <QPalette>
#include <QStyleFactory>

namespace qv {

void applyDarkAppearance(QApplication& app)
{
    // Fusion paints its controls from the palette, while native styles may ignore parts of it.
    app.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));

    // Inter comes from the fonts-inter package; the desktop's sans-serif stands in without it.
    QFont font(QStringLiteral("Inter"));
    // The hint guides the font matching only when the named family is not found.
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(13);
    app.setFont(font);

    const QColor window(0x0E, 0x0F, 0x12);
    const QColor base(0x15, 0x17, 0x1B);
    const QColor raised(0x1D, 0x20, 0x25);
    const QColor text(0xEC, 0xEA, 0xE4);
    const QColor muted(0x8C, 0x8F, 0x96);
    const QColor accent(0xF2, 0xA6, 0x3B);

    QPalette palette;
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::AlternateBase, raised);
    palette.setColor(QPalette::ToolTipBase, raised);
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::PlaceholderText, muted);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Button, raised);
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::BrightText, Qt::white);
    palette.setColor(QPalette::Highlight, accent);
    // The near-black window colour serves as text here, since the light text would stand out
    // poorly on the bright accent.
    palette.setColor(QPalette::HighlightedText, window);
    palette.setColor(QPalette::Link, accent);
    // setColor() without a group sets all groups, Disabled included, so these three must come
    // after the general Text, WindowText and ButtonText.
    palette.setColor(QPalette::Disabled, QPalette::Text, muted);
    palette.setColor(QPalette::Disabled, QPalette::WindowText, muted);
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, muted);
    app.setPalette(palette);
}

} // namespace qv
