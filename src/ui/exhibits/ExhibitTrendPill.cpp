/*
 * Shows and flips the shared trend setting. The pill keeps no state of its own: a click writes the
 * setting, the followed key then refreshes the label and size, and painting reads the setting
 * again.
 */
#include "ui/exhibits/ExhibitTrendPill.h"

#include "core/util/Settings.h"
#include "ui/design/FocusMark.h"
#include "ui/design/Vitrel.h"
#include "ui/design/VitrelPaint.h"

#include <cmath>

#include <QFontMetricsF>
#include <QPainter>

namespace qv {

const QString ExhibitTrendPill::helpText
    = QStringLiteral("A display-only moving average. Turn it off to see every reading as measured.");

ExhibitTrendPill::ExhibitTrendPill(QWidget* parent)
    : QAbstractButton(parent)
{
    VitrelUI::FocusMark::install(this, Vitrel::Radius::tick);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setToolTip(helpText);
    Settings& settings = Settings::shared();
    // The two labels differ in width, so a change needs new geometry as well as a repaint.
    settings.follow(Settings::chartTrendKey, this, [this] {
        setText(trend() ? QStringLiteral("Trend on") : QStringLiteral("Trend off"));
        updateGeometry();
        update();
    });
    // Sets the first label directly, so that sizeHint() has text to measure before any change
    // arrives.
    setText(trend() ? QStringLiteral("Trend on") : QStringLiteral("Trend off"));
    connect(this, &QAbstractButton::clicked, this, [] {
        Settings& settings = Settings::shared();
        settings.setChartTrend(!settings.chartTrend());
    });
}

bool ExhibitTrendPill::trend() const
{
    return Settings::shared().chartTrend();
}

QSize ExhibitTrendPill::sizeHint() const
{
    // The width is 32 plus the text, rounded up, plus 1. Text 48.2 wide gives 81 + 1 = 82, and
    // paintEvent then has 82 - 32 = 50 for it. The font and these insets must match those in
    // paintEvent.
    const QFontMetricsF metrics(Vitrel::Typography::label(11.5, QFont::Medium));
    return QSize(int(std::ceil(10 + 6 + 6 + metrics.horizontalAdvance(text()) + 10)) + 1,
        int(std::ceil(5 + std::max(6.0, metrics.height()) + 5)));
}

void ExhibitTrendPill::paintEvent(QPaintEvent*)
{
    const bool on = trend();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    VitrelPaint::fillAndStrokeInside(
        p, QRectF(rect()), Vitrel::Radius::tick, Qt::transparent, Vitrel::Palette::strokeStrong);
    p.setPen(Qt::NoPen);
    p.setBrush(on ? Vitrel::Palette::accent : Vitrel::Palette::textQuaternary);
    p.drawEllipse(QRectF(10, height() / 2.0 - 3, 6, 6));
    p.setFont(Vitrel::Typography::label(11.5, QFont::Medium));
    p.setPen(on ? Vitrel::Palette::textSecondary : Vitrel::Palette::textTertiary);
    p.drawText(QRectF(22, 0, width() - 22 - 10, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
}

} // namespace qv
