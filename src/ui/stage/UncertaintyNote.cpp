/*
 * Sets a warning glyph beside a wrapping note inside a tinted card. The text as given stays in
 * text_ for text(), while the label shows what StageText::shown makes of it.
 */
#include "ui/stage/UncertaintyNote.h"

#include "core/stage/StageText.h"
#include "ui/design/ChromeFrame.h"
#include "ui/design/Vitrel.h"
#include "ui/design/WrappedText.h"

#include <QBoxLayout>
#include <QPainter>
#include <QPainterPath>

namespace qv {

namespace {

// A 12-point warning triangle with its exclamation mark.
class WarningGlyph : public QWidget
{
public:
    // paintEvent draws at fixed coordinates meant for this box, so the two have to change
    // together.
    WarningGlyph() { setFixedSize(12, 16); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor c = Vitrel::Palette::caution;
        QPainterPath triangle;
        triangle.moveTo(6, 2.5);
        triangle.lineTo(11.5, 12.5);
        triangle.lineTo(0.5, 12.5);
        triangle.closeSubpath();
        p.setPen(QPen(c, 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        // No brush is set yet, so the triangle stays an outline.
        p.drawPath(triangle);
        p.drawLine(QPointF(6, 6), QPointF(6, 9));
        // With the pen left on, the dot would grow by 0.6 all round and touch the stem: the stem's
        // round cap ends at 9.6 and the dot starts at 10.2.
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawEllipse(QPointF(6, 10.9), 0.7, 0.7);
    }
};

} // namespace

UncertaintyNote::UncertaintyNote(const QString& text, QWidget* parent)
    : QWidget(parent)
    , text_(text)
{
    auto* content = new QWidget;
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(14, 14, 14, 14);
    row->setSpacing(9);
    // Aligned to the top, the glyph stays by the first line when the note wraps.
    row->addWidget(new WarningGlyph, 0, Qt::AlignTop);
    auto* note
        = new VitrelUI::WrappedText(StageText::shown(text), Vitrel::Typography::body(13.5), Vitrel::Palette::caution);
    note->setObjectName(QStringLiteral("note"));
    row->addWidget(note, 1);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(new VitrelUI::CardFrame(content, withOpacity(Vitrel::Palette::caution, 0.07), Vitrel::Radius::chip,
        withOpacity(Vitrel::Palette::caution, 0.22)));
}

} // namespace qv
