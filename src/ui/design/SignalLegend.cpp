/*
 * Paints two entries in a row, a short dash and then its label for each. sizeHint() and
 * paintEvent() add up the same spacings and take the text widths from the same kept lines, so a
 * spacing changed in one must change in the other.
 */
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
    shown_[0] = Vitrel::sentenceCase(youLabel_);
    shown_[1] = Vitrel::sentenceCase(themLabel_);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize SignalLegend::sizeHint() const
{
    const QFontMetricsF metrics(labelFont());
    const QFont font = labelFont();
    // Dash 14, space 7 and text for each entry, 16 between them: labels 20 and 30 wide make 42 +
    // 50 + 16 = 108, returned as 109.
    const double width = 2 * (14 + 7) + lines_[0].natural(shown_[0], font) + lines_[1].natural(shown_[1], font) + 16;
    return QSize(int(std::ceil(width)) + 1, int(std::ceil(metrics.height())));
}

void SignalLegend::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QFont font = labelFont();
    double x = 0;
    const double cy = height() / 2.0;
    const QColor colors[2] = {Vitrel::Palette::you, Vitrel::Palette::them};
    for (int i = 0; i < 2; ++i) {
        p.fillRect(QRectF(x, cy - 1, 14, 2), colors[i]);
        x += 14 + 7;
        const double advance = lines_[i].natural(shown_[i], font);
        p.setFont(font);
        p.setPen(Vitrel::Palette::textTertiary);
        lines_[i].draw(p, QRectF(x, 0, advance + 1, height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
            lines_[i].drawn(shown_[i], font));
        // The step after the second entry leads to nothing, which is why sizeHint() counts the 16
        // once.
        x += advance + 16;
    }
}

} // namespace qv::VitrelUI
