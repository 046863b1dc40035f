/*
 * Builds the shared reading pieces from the Vitrel design values. readingCopy and verticalRule
 * return new widgets without a parent, so the caller must place them in a layout or own them
 * otherwise.
 */
#include "ui/reading/ReadingStyle.h"

#include "ui/design/Vitrel.h"
#include "ui/design/WrappedText.h"

#include <QPainter>
#include <QWidget>

namespace qv::ReadingStyle {

namespace {

class VerticalRule : public QWidget
{
public:
    explicit VerticalRule(const QColor& color)
        : m_color(color)
    {
        setFixedWidth(int(Vitrel::Metrics::hairline));
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    // The height of 1 is only a starting size; the Expanding policy lets the row stretch it.
    QSize sizeHint() const override { return QSize(int(Vitrel::Metrics::hairline), 1); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), m_color);
    }

private:
    QColor m_color;
};

} // namespace

double readingCopySpacing()
{
    using namespace Vitrel::Typography;
    // For instance, size 16 with leading 1.5 would give 16 × 0.5 × 0.5 = 4.
    return prose * (proseLeading - 1) * 0.5;
}

VitrelUI::WrappedText* readingCopy(const QString& text)
{
    return new VitrelUI::WrappedText(
        text, Vitrel::Typography::body(Vitrel::Typography::prose), Vitrel::Palette::readingCopy, readingCopySpacing());
}

QWidget* verticalRule(const QColor& color)
{
    return new VerticalRule(color);
}

} // namespace qv::ReadingStyle
