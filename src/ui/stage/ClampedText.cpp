#include "ui/stage/ClampedText.h"

#include "ui/design/TextReflow.h"

#include <cmath>

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

namespace qv {

ClampedText::ClampedText(const QString& text, const QFont& font, const QColor& color, int maxLines, double lineSpacing,
    Qt::Alignment alignment, QWidget* parent)
    : QWidget(parent)
    , text_(text)
    , font_(font)
    , color_(color)
    , maxLines_(maxLines)
    , lineSpacing_(lineSpacing)
    , alignment_(alignment)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

QStringList ClampedText::linesAt(double width) const
{
    for (const auto& [w, lines] : lines_)
        if (w == width)
            return lines;
    if (!layout_) {
        layout_.emplace(text_, font_);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout_->setTextOption(option);
        layout_->setCacheEnabled(true);
    }
    QStringList lines;
    TextReflow::breakLines(*layout_, [&](QTextLine& line) {
        line.setLineWidth(std::max(1.0, width));
        lines << text_.mid(line.textStart(), line.textLength());
    });
    if (maxLines_ > 0 && lines.size() > maxLines_) {
        const QString rest = QStringList(lines.mid(maxLines_ - 1)).join(QString());
        lines = lines.mid(0, maxLines_ - 1);
        lines << QFontMetricsF(font_).elidedText(rest, Qt::ElideRight, std::max(1.0, width));
    }
    for (QString& line : lines)
        line = line.trimmed();
    if (lines_.size() >= 4)
        lines_.removeFirst();
    lines_.append({width, lines});
    return lines;
}

int ClampedText::heightForWidth(int width) const
{
    const qsizetype n = linesAt(width).size();
    if (n == 0)
        return 0;
    const QFontMetricsF metrics(font_);
    return int(std::ceil(n * metrics.height() + (n - 1) * lineSpacing_));
}

QSize ClampedText::sizeHint() const
{
    const int w = width() > 0 ? width() : 240;
    if (natural_ < 0)
        natural_ = QFontMetricsF(font_).horizontalAdvance(text_);
    return QSize(int(std::ceil(natural_)), heightForWidth(w));
}

QSize ClampedText::minimumSizeHint() const
{
    return QSize(20, 0);
}

void ClampedText::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setFont(font_);
    p.setPen(color_);
    const QFontMetricsF metrics(font_);
    double y = 0;
    for (const QString& line : linesAt(width())) {
        p.drawText(QRectF(0, y, width(), metrics.height()), int(alignment_ | Qt::AlignVCenter), line);
        y += metrics.height() + lineSpacing_;
    }
}

} // namespace qv
