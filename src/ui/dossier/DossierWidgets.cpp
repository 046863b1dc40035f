/*
 * Builds the plain pieces that dossier panels are put together from: texts, stacks, rows, offset
 * wrappers, long lists and small painted marks. A container comes from stack or row and is filled
 * through add, which looks at the layout's type and the row's "centred" property to choose how an
 * item is aligned, so row and add must agree on that property. The new widgets have no parent yet;
 * putting one in a container's layout gives it an owner. No state is kept between calls.
 */
#include "ui/dossier/DossierWidgets.h"

#include "ui/design/LazyRows.h"
#include "ui/design/SystemLabel.h"
#include "ui/design/TextFace.h"
#include "ui/design/Vitrel.h"
#include "ui/design/WrappedText.h"

#include <algorithm>
#include <cmath>

#include <QBoxLayout>
#include <QWidget>

namespace qv::DossierWidgets {

QColor color(DossierTone tone)
{
    switch (tone) {
    case DossierTone::positive:
        return Vitrel::Palette::positive;
    case DossierTone::caution:
        return Vitrel::Palette::caution;
    case DossierTone::textTertiary:
        return Vitrel::Palette::textTertiary;
    // Accent leaves the switch, so the return below serves both this tone and a value outside the
    // listed ones.
    case DossierTone::accent:
        break;
    }
    return Vitrel::Palette::accent;
}

VitrelUI::WrappedText* text(const QString& text, const QFont& font, const QColor& color, double lineSpacing)
{
    return new VitrelUI::WrappedText(text, font, color, lineSpacing);
}

VitrelUI::WrappedText* cardText(const QString& text, const QFont& font, const QColor& color, double lineSpacing)
{
    auto* shown = new VitrelUI::WrappedText(text, font, color, lineSpacing);
    shown->setMaximumLines(VitrelUI::WrappedText::cardLines);
    return shown;
}

VitrelUI::SystemLabel* smallLabel(const QString& text, const QColor& color)
{
    // A default-made QColor is invalid, which is how a call without a colour is recognised; a
    // fully transparent colour is valid and is kept.
    return new VitrelUI::SystemLabel(
        text, color.isValid() ? color : Vitrel::Palette::textTertiary, Vitrel::Typography::labelSm);
}

QWidget* stack(double spacing, std::initializer_list<QWidget*> items)
{
    auto* widget = new QWidget;
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    // Layout spacing is a whole number, so a fraction is rounded, halves away from zero: 4.5
    // becomes 5.
    layout->setSpacing(int(std::lround(spacing)));
    for (QWidget* item : items)
        add(widget, item);
    return widget;
}

QBoxLayout* layoutOf(QWidget* container)
{
    // The cast is unchecked: the container must already carry a QBoxLayout, as those from stack
    // and row do.
    return static_cast<QBoxLayout*>(container->layout());
}

namespace {

// A row whose items sit at its top (or centre). Qt gives an aligned layout's items the height of its
// size hint, shortened to its height for the width but never lengthened: a text that wraps onto more
// lines at the row's width than at its natural one would be cut. This row's items take the height
// the row needs at its width instead.
class RowLayout : public QHBoxLayout
{
public:
    using QHBoxLayout::QHBoxLayout;

    void setGeometry(const QRect& rect) override
    {
        const Qt::Alignment aligned = alignment();
        const int hinted = sizeHint().height();
        // A row without height-for-width items gets -1 here, which is never above the hint, so it
        // takes Qt's ordinary path below.
        const int needs = hasHeightForWidth() ? heightForWidth(rect.width()) : -1;
        if (!(aligned & Qt::AlignVertical_Mask) || needs <= hinted) {
            QHBoxLayout::setGeometry(rect);
            return;
        }
        // The row gets what it needs as far as the rectangle allows, and no less than its hint:
        // with a hint of 20 and a need of 60, a rectangle 50 high gives 50 and one 80 high gives
        // 60, centred 10 down.
        const int height = std::max(hinted, std::min(rect.height(), needs));
        QRect placed(rect.x(), rect.y(), rect.width(), height);
        if (aligned & Qt::AlignBottom)
            placed.moveBottom(rect.bottom());
        else if (!(aligned & Qt::AlignTop))
            placed.moveTop(rect.y() + (rect.height() - height) / 2);
        // The items carry their own alignment; cleared here, the layout places them in `placed` whole.
        setAlignment({});
        QHBoxLayout::setGeometry(placed);
        // Put back straight after placing, because the next call reads the alignment to choose its
        // path.
        setAlignment(aligned);
    }
};

} // namespace

QWidget* row(double spacing, bool centred)
{
    auto* widget = new QWidget;
    auto* layout = new RowLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(int(std::lround(spacing)));
    layout->setAlignment(centred ? Qt::AlignVCenter : Qt::AlignTop);
    widget->setProperty("centred", centred);
    return widget;
}

void add(QWidget* container, QWidget* item, int stretch)
{
    if (!item)
        return;
    QBoxLayout* layout = layoutOf(container);
    // Without an alignment an item would be stretched to the row's full height. A horizontal
    // container that never set the property reads as false and aligns at the top.
    if (qobject_cast<QHBoxLayout*>(layout))
        layout->addWidget(item, stretch, container->property("centred").toBool() ? Qt::AlignVCenter : Qt::AlignTop);
    else
        layout->addWidget(item, stretch);
}

QWidget* placed(QWidget* item, bool centred)
{
    auto* wrapper = new QWidget;
    auto* layout = new QHBoxLayout(wrapper);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Equal stretches on both sides centre the item; the trailing one alone holds it at the
    // leading edge.
    if (centred)
        layout->addStretch(1);
    layout->addWidget(item);
    layout->addStretch(1);
    return wrapper;
}

QWidget* pushedDown(QWidget* item, double points)
{
    auto* wrapper = new QWidget;
    auto* layout = new QVBoxLayout(wrapper);
    layout->setContentsMargins(0, int(std::lround(points)), 0, 0);
    layout->setSpacing(0);
    layout->addWidget(item);
    layout->addStretch(1);
    // Fixed across, the wrapper keeps its item's own width, so a text beside it in a row gets the
    // rest.
    wrapper->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    return wrapper;
}

QWidget* lazyList(size_t count, double spacing, std::function<QWidget*(size_t)> make, std::optional<ListText> text)
{
    VitrelUI::LazyRows::Extra extra;
    if (text) {
        // The face is built once and shared by all estimates. With an inset of 60, a list 400 wide
        // measures its text at 340. The line limit is the one cardText sets, so estimate and
        // finished row agree.
        extra = [face = VitrelUI::TextFace(text->font, text->lineSpacing), textOf = std::move(text->textOf),
                    inset = text->inset](size_t index, int width) {
            return face.extra(textOf(index), width - inset, VitrelUI::WrappedText::cardLines);
        };
    }
    VitrelUI::LazyRows* rows = VitrelUI::LazyRows::alike(count, spacing, std::move(make), std::move(extra));
    rows->releaseFarCells(VitrelUI::LazyRows::madeAtOnce);
    return rows;
}

} // namespace qv::DossierWidgets

#include <QPainter>

namespace qv::DossierWidgets {

namespace {

class Mark : public QWidget
{
public:
    Mark(double width, double height, const QColor& color, bool diamond)
        : m_width(width)
        , m_height(height)
        , m_color(color)
        , m_diamond(diamond)
    {
        // A diamond's corners reach past its square; the widget leaves room for them.
        const double grow = diamond ? std::sqrt(2.0) : 1.0;
        // A 5 × 5 diamond spans about 7.07 and gets an 8 × 8 widget; an upright 2 × 14 bar stays 2
        // × 14.
        setFixedSize(int(std::ceil(width * grow)), int(std::ceil(height * grow)));
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing, m_diamond);
        // The origin moves to the widget's centre first, so the rotation turns the square in place
        // and the rectangle can be drawn symmetrically around zero.
        p.translate(width() / 2.0, height() / 2.0);
        if (m_diamond)
            p.rotate(45);
        p.fillRect(QRectF(-m_width / 2, -m_height / 2, m_width, m_height), m_color);
    }

private:
    double m_width;
    double m_height;
    QColor m_color;
    bool m_diamond;
};

} // namespace

QWidget* mark(double width, double height, const QColor& color, bool diamond)
{
    auto* widget = new Mark(width, height, color, diamond);
    widget->setObjectName(diamond ? QStringLiteral("diamond") : QStringLiteral("mark"));
    return widget;
}

} // namespace qv::DossierWidgets
