#pragma once

// The application's own dark appearance for as long as this lives, so rendered pictures show what the
// user sees; the earlier style, palette and font come back afterwards.

#include "ui/design/DarkAppearance.h"

#include <QApplication>
#include <QFont>
#include <QPalette>
#include <QString>
#include <QStyle>

namespace qv::test {

class AppAppearance
{
public:
    AppAppearance()
        : m_style(QApplication::style()->name())
        , m_palette(QApplication::palette())
        , m_font(QApplication::font())
    {
        applyDarkAppearance(*qApp);
    }
    ~AppAppearance()
    {
        QApplication::setStyle(m_style);
        QApplication::setPalette(m_palette);
        QApplication::setFont(m_font);
    }
    AppAppearance(const AppAppearance&) = delete;
    AppAppearance& operator=(const AppAppearance&) = delete;

private:
    QString m_style;
    QPalette m_palette;
    QFont m_font;
};

} // namespace qv::test
