/*
 * Gives the whole application one look in a single call: style, then default font, then a palette
 * with its colour roles filled from the design tokens.
 */
#include "ui/design/DarkAppearance.h"

#include "ui/design/Vitrel.h"

#include <QApplication>
#include <QPalette>
#include <QStyleFactory>

namespace qv {

void applyDarkAppearance(QApplication& app)
{
    using namespace Vitrel;
    // The application takes ownership of the style object. Fusion draws its controls from the
    // palette, which a platform's native style may ignore in part.
    app.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    app.setFont(Typography::body(13));

    // Setting a colour without naming a group writes it to the active, inactive and disabled
    // groups alike.
    QPalette palette;
    palette.setColor(QPalette::Window, Palette::background);
    palette.setColor(QPalette::WindowText, Palette::textShell);
    palette.setColor(QPalette::Base, Palette::surface);
    palette.setColor(QPalette::AlternateBase, Palette::shell);
    palette.setColor(QPalette::ToolTipBase, Palette::surfaceHigh);
    palette.setColor(QPalette::ToolTipText, Palette::textPrimary);
    palette.setColor(QPalette::PlaceholderText, Palette::textTertiary);
    palette.setColor(QPalette::Text, Palette::textPrimary);
    palette.setColor(QPalette::Button, Palette::surfaceHigh);
    palette.setColor(QPalette::ButtonText, Palette::textPrimary);
    palette.setColor(QPalette::BrightText, Palette::accentBright);
    palette.setColor(QPalette::Light, Palette::surfaceHigh);
    palette.setColor(QPalette::Midlight, Palette::surfaceHigh);
    palette.setColor(QPalette::Mid, Palette::surface);
    palette.setColor(QPalette::Dark, Palette::shell);
    palette.setColor(QPalette::Shadow, Palette::scrim);
    palette.setColor(QPalette::Highlight, Palette::accent);
    palette.setColor(QPalette::HighlightedText, Palette::accentInk);
    palette.setColor(QPalette::Link, Palette::cool);
    palette.setColor(QPalette::LinkVisited, Palette::cool);
    // This has to follow the calls above: they also wrote the disabled group, and would overwrite
    // the dimmed text if they ran later.
    for (const auto role : { QPalette::Text, QPalette::WindowText, QPalette::ButtonText })
        palette.setColor(QPalette::Disabled, role, Palette::textQuaternary);
    app.setPalette(palette);
}

} // namespace qv
