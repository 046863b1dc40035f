#include "ui/design/SignalLegend.h"

#include "core/design/SentenceCase.h"
#include "ui/design/SystemLabel.h"
#include "ui/design/Vitrel.h"

#include <cmath>

#include <QFontMetricsF>
#include <QPainter>

namespace qv::VitrelUI {

namespace {
QFont labelFont()
{
    return SystemLabel::font(Vitrel::Typography::labelSm);
}
} // namespace

SignalLegend::SignalLegend(const QString& youLabel, const QString& themLabel, QWidget* parent)
    : QWidget(parent)
    , youLabel_(youLabel)
    , themLabel_(themLabel)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize SignalLegend::sizeHint() const
{
    const QFontMetricsF metrics(labelFont());
    const double width = 2 * (14 + 7) + metrics.horizontalAdvance(Vitrel::sentenceCase(youLabel_))
        + metrics.horizontalAdvance(Vitrel::sentenceCase(themLabel_)) + 16;
    return QSize(int(std::ceil(width)) + 1, int(std::ceil(metrics.height())));
}

void SignalLegend::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QFont font = labelFont();
    const QFontMetricsF metrics(font);
    double x = 0;
    const double cy = height() / 2.0;
    for (const auto& [label, color] :
        {std::pair {youLabel_, Vitrel::Palette::you}, std::pair {themLabel_, Vitrel::Palette::them}}) {
        p.fillRect(QRectF(x, cy - 1, 14, 2), color);
        x += 14 + 7;
        const QString shown = Vitrel::sentenceCase(label);
        p.setFont(font);
        p.setPen(Vitrel::Palette::textTertiary);
        p.drawText(QRectF(x, 0, metrics.horizontalAdvance(shown) + 1, height()),
            Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
        x += metrics.horizontalAdvance(shown) + 16;
    }
}

} // namespace qv::VitrelUI
